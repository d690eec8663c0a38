# Warnings every target of ours compiles with; kept clean.
function(kaldora_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wformat=2
    $<$<BOOL:${KALDORA_WERROR}>:-Werror>)
endfunction()
option(KALDORA_WERROR "Treat warnings as errors" OFF)
