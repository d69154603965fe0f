#!/usr/bin/env bash
# Drives the real window on Xvfb with the openbox window manager, as a user
# would with keys and clicks, through several joins of bad files in one
# window, and logs every message box: when it was mapped and unmapped, whether
# it stood above the main window, whether it held the focus, and whether it
# went away before it was answered (and if so, whether keys or clicks were on
# their way meanwhile: a double click, keys typed fast, a key held down).
# Usage: scripts/boxes-under-x.sh [PROGRAM] [DISPLAY_NUMBER]
#   PROGRAM defaults to build-dev/bin/deckweld. Needs Xvfb, openbox, xdotool,
#   xprop and python3. Prints one line per box and a summary; exits 1 when a
#   join showed no box, a box vanished with no input on its way or was
#   answered by the repeats of a held key, or a box stood below the main window.
#   BOXES_LOG=FILE also writes every key, click, map and unmap with its time.
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build-dev/bin/deckweld}")
display=":${2:-57}"
samples="$(dirname "$program")/Samples"
for tool in Xvfb openbox xdotool xprop python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 2; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/home" "$work/decks" "$work/out"
printf 'just some words, not a presentation\n' >"$work/decks/x.pptx"
: >"$work/decks/empty.pptx"
good=$( (find "$samples" -name '*.pptx' 2>/dev/null || true) | sort | head -n1)
if [ -n "$good" ]; then cp "$good" "$work/decks/good.pptx"; else cp "$work/decks/x.pptx" "$work/decks/good.pptx"; fi
cp "$work/decks/x.pptx" "$work/decks/gone.pptx"
cp "$work/decks/x.pptx" "$work/decks/notes.ppt"
# A good 97-2003 deck first: LibreOffice reads it for seconds, in which keys
# and clicks queue up before the first box opens.
if command -v soffice >/dev/null; then
  soffice -env:UserInstallation="file://$work/office" --headless --convert-to ppt \
    --outdir "$work/decks" "$work/decks/good.pptx" >/dev/null 2>&1 || true
fi
if [ -f "$work/decks/good.ppt" ]; then mv "$work/decks/good.ppt" "$work/decks/slow.ppt"; fi

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xprop -root >/dev/null 2>&1 && break; sleep 0.1; done
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done

HOME="$work/home" "$program" >"$work/program.log" 2>&1 &
pids+=($!)

python3 - "$work" ${BOXES_LOG:+"$BOXES_LOG"} <<'PYTHON'
import os, re, subprocess, sys, threading, time

work = sys.argv[1]

def run(*args):
    return subprocess.run(args, capture_output=True, text=True).stdout

def clients():
    return re.findall(r'0x[0-9a-f]+', run('xprop', '-root', '_NET_CLIENT_LIST_STACKING').split('#')[-1])

def active():
    found = re.findall(r'0x[0-9a-f]+', run('xprop', '-root', '_NET_ACTIVE_WINDOW').split('#')[-1])
    return found[0] if found else None

names = {}
def name(window):
    # A window gone before its name was read stays "?".
    if names.get(window, '?') == '?':
        found = re.search(r'"(.*)"', run('xprop', '-id', window, '_NET_WM_NAME'))
        names[window] = found.group(1) if found else '?'
    return names[window]

inputs = []
start = time.monotonic()
def now():
    return time.monotonic() - start

def xdo(*args):
    if args[0] in ('key', 'keydown', 'keyup', 'click', 'type'):
        inputs.append((now(), ' '.join(str(a) for a in args)))
    subprocess.run(('xdotool',) + tuple(str(a) for a in args), check=False)

# Every client window: first and last time seen, whether it was ever below
# the main window or ever held the focus.
seen = {}
lock = threading.Lock()
stop = False

def watch():
    while not stop:
        stack = clients()
        focus = active()
        t = now()
        with lock:
            main = main_window[0]
            for position, window in enumerate(stack):
                if window == main:
                    continue
                box = seen.setdefault(window, {'name': name(window), 'mapped': t, 'gone': None,
                                               'below': False, 'focused': False, 'answered': None})
                box['last'] = t
                if box['name'] == '?':
                    box['name'] = name(window)
                if main in stack and position < stack.index(main):
                    box['below'] = True
                if focus == window:
                    box['focused'] = True
            for window, box in seen.items():
                if box['gone'] is None and window not in stack:
                    box['gone'] = t
        time.sleep(0.02)

main_window = [None]
for _ in range(100):
    found = [w for w in clients() if name(w) == 'Deckweld']
    if found:
        main_window[0] = found[0]
        break
    time.sleep(0.1)
if main_window[0] is None:
    print('the main window did not map')
    sys.exit(1)
main = main_window[0]
threading.Thread(target=watch, daemon=True).start()

def geometry(window):
    out = run('xdotool', 'getwindowgeometry', window)
    x, y = map(int, re.search(r'Position: (\d+),(\d+)', out).groups())
    return x, y

# The window's controls, in pixels of its client area.
HELP = (268, 20)
TEXT1 = (220, 313)
START = (268, 356)

def click(point):
    xdo('mousemove', '--window', main, *point)
    xdo('click', '1')

def open_boxes():
    with lock:
        return [w for w, b in seen.items() if b['gone'] is None]

def wait_box(timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        boxes = open_boxes()
        if boxes:
            return boxes[-1]
        time.sleep(0.02)
    return None

def wait_gone(window, timeout=10):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        with lock:
            if seen[window]['gone'] is not None:
                return True
        time.sleep(0.02)
    return False

def answer_all(how, label, linger=0.8, quiet=8.0):
    """Answers every box until none opens for `quiet` seconds."""
    shown = []
    while True:
        box = wait_box(quiet)
        if box is None:
            return shown
        time.sleep(linger)
        with lock:
            gone_before_answer = seen[box]['gone'] is not None
            seen[box]['answered'] = None if gone_before_answer else now()
            seen[box]['join'] = label
        shown.append(box)
        if not gone_before_answer:
            how(box)
            if not wait_gone(box):
                print('box %s stayed after its answer' % box)
                return shown

# Keys go where the focus is, as a user's keys do.
def by_return(box):
    xdo('key', 'Return')

def by_space(box):
    xdo('key', 'space')

def by_click(box):
    # OK sits at the bottom right of the box.
    out = run('xdotool', 'getwindowgeometry', box)
    w, h = map(int, re.search(r'Geometry: (\d+)x(\d+)', out).groups())
    xdo('mousemove', '--window', box, w - 45, h - 20)
    xdo('click', '1')

def by_held_return(box):
    xdo('keydown', 'Return')
    time.sleep(1.2)
    xdo('keyup', 'Return')

xdo('windowactivate', '--sync', main)
# The files are added through Add PowerPoint File(s) and the file dialog; the
# last one is deleted afterwards, so that the list names a file that is gone.
ADD = (136, 230)
click(ADD)
dialog = wait_box(10)
if dialog is None:
    print('the file dialog did not open')
    sys.exit(1)
time.sleep(1.0)
xdo('type', '--delay', '20', work + '/decks/')
xdo('key', 'Return')
time.sleep(1.0)
decks = ['good.pptx', 'notes.ppt', 'x.pptx', 'empty.pptx', 'gone.pptx']
if os.path.exists(work + '/decks/slow.ppt'):
    decks.insert(0, 'slow.ppt')
xdo('type', '--delay', '20', ' '.join('"%s"' % f for f in decks))
xdo('key', 'Return')
if not wait_gone(dialog):
    print('the file dialog did not close')
    sys.exit(1)
time.sleep(0.5)
os.remove(work + '/decks/gone.pptx')
with lock:
    seen[dialog]['answered'] = now()
xdo('mousemove', '--window', main, *TEXT1)
xdo('click', '--repeat', '3', '1')
xdo('key', 'ctrl+a')
xdo('type', work + '/out')

results = []

def join(label, how, during=None, quiet=12.0):
    opened_before = set(seen)
    click(START)
    if during:
        during()
    answer_all(how, label, quiet=quiet)
    with lock:
        new = [w for w in seen if w not in opened_before]
    results.append((label, new))

# What a user does while the join is busy (before its first box opens).
def busy(action):
    def during():
        time.sleep(0.1)
        action()
    return during

def return_once():
    xdo('key', 'Return')

def space_once():
    xdo('key', 'space')

def clicks_on_window():
    click(START)
    click(HELP)

def keys_fast():
    xdo('key', '--delay', '30', 'Return', 'space', 'Return', 'space')

def by_double_click(box):
    out = run('xdotool', 'getwindowgeometry', box)
    w, h = map(int, re.search(r'Geometry: (\d+)x(\d+)', out).groups())
    xdo('mousemove', '--window', box, w - 45, h - 20)
    xdo('click', '--repeat', '2', '--delay', '120', '1')

# The first join starts LibreOffice, which takes a while.
join('1 Return', by_return, quiet=30.0)
join('2 Return pressed once while busy', by_return, during=busy(return_once))
join('3 Space pressed once while busy', by_return, during=busy(space_once))
join('4 Start, Help clicked while busy', by_return, during=busy(clicks_on_window))
join('5 keys typed fast while busy', by_return, during=busy(keys_fast))
join('6 Space', by_space)
join('7 mouse', by_click)
join('8 mouse double-click', by_double_click)
join('9 Return held', by_held_return)
join('10 Return', by_return)
for _ in range(3):
    click(HELP)
    time.sleep(0.1)
results.append(('11 Help x3', answer_all(by_return, '11 Help x3')))
stop = True
time.sleep(0.1)

# When input was on its way: each key, click or typed text for a moment, a
# held key from its press to its release.
spans = []
holds = []
held = None
for t, what in inputs:
    if what.startswith('keydown'):
        held = t
    elif what.startswith('keyup') and held is not None:
        spans.append((held, t))
        holds.append((held, t))
        held = None
    else:
        spans.append((t, t + 0.3))

def closed_by_held_key(box):
    # Opened after the key went down and gone before it came up: only the
    # key's repeats can have answered it.
    return any(a < box['mapped'] and box['gone'] <= b + 0.1 for a, b in holds)

def input_meanwhile(box):
    # The watch sees a map up to one poll late.
    return any(a <= box['gone'] and b >= box['mapped'] - 0.15 for a, b in spans)

problems = 0
print('%-38s %-10s %-18s %8s %8s %6s %6s %s' % ('join', 'box', 'title', 'mapped', 'stayed', 'above', 'focus', 'note'))
for label, windows in results:
    for w in windows:
        b = seen[w]
        gone = b['gone'] if b['gone'] is not None else now()
        note = ''
        if b['answered'] is None and b['gone'] is not None and closed_by_held_key(b):
            note = 'CLOSED BY THE REPEATS OF A HELD KEY'
            problems += 1
        elif b['answered'] is None and b['gone'] is not None and input_meanwhile(b):
            note = 'closed by keys or clicks sent while it was up'
        elif b['answered'] is None:
            note = 'VANISHED UNANSWERED'
            problems += 1
        if b['below']:
            note += ' BELOW MAIN'
            problems += 1
        print('%-38s %-10s %-18s %8.2f %8.2f %6s %6s %s' % (
            label, w, b['name'], b['mapped'], gone - b['mapped'], 'no' if b['below'] else 'yes',
            'yes' if b['focused'] else 'no', note))
    if not windows:
        print('%-38s no box' % label)
        problems += 1
print('problems: %d' % problems)
if len(sys.argv) > 2:
    with open(sys.argv[2], 'w') as log:
        events = [(t, 'input ' + what) for t, what in inputs]
        for w, b in seen.items():
            events.append((b['mapped'], 'map   %s %s' % (w, b['name'])))
            if b['gone'] is not None:
                events.append((b['gone'], 'unmap %s %s' % (w, b['name'])))
        for t, what in sorted(events):
            log.write('%8.3f %s\n' % (t, what))
sys.exit(1 if problems else 0)
PYTHON
