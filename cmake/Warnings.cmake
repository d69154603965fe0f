# deckweld_warnings(target): our own code builds with these warnings; third-party
# headers come in as system headers and are not held to them. (-Wnull-dereference
# is left out: at -O2 GCC 12 reports it inside the standard library's own inlined
# stream code.)
function(deckweld_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
    -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual
    -Wimplicit-fallthrough)
  if(DECKWELD_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
