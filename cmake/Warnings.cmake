# Warnings every target of ours compiles with; kept clean.
#
# GCC 12 (Debian 12's) reports -Wrestrict and -Wnull-dereference inside
# libstdc++ once it inlines at -O2 and above: string concatenation (GCC bug
# 105329) and paths through std::vector, istreambuf_iterator and
# shared_ptr that it cannot rule out. -Wnull-dereference works only when
# optimising (and -Wrestrict best then), so under GCC 12 both are off in the
# optimised builds alone, and a Release build is as clean as a Debug one.
set(KALDORA_GCC12_OPTIMISED
    "$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>,$<NOT:$<CONFIG:Debug>>>")
function(kaldora_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wformat=2
    $<${KALDORA_GCC12_OPTIMISED}:-Wno-restrict -Wno-null-dereference>
    $<$<BOOL:${KALDORA_WERROR}>:-Werror>)
endfunction()
option(KALDORA_WERROR "Treat warnings as errors" OFF)
