# The layout of the optimised build's code. Every function has a section of
# its own there (-ffunction-sections, top-level CMakeLists.txt), so that
#
# - the linker drops the functions nothing reaches (--gc-sections), and
# - the functions a start to home runs lie together, in the order a profile
#   of the start lists them (<target>'s start_order.txt, written by
#   `scripts/measure-start --write-order`). The kernel maps the 64 KB around
#   every page of code that runs (its fault-around), so code that a start
#   touches in a few places all over a library made most of it resident:
#   12 of the application library's 14 MB of code, for 2.7 MB that ran.
#
# - their relative relocations are packed (DT_RELR, `-z pack-relative-relocs`):
#   the application library's table of 81,000 of them was 1.9 MB, read at
#   every start and resident after it, where the packed one is a few KB. lld 14
#   cannot write it in the form glibc takes (it names no GLIBC_ABI_DT_RELR
#   need, so the loader refuses the library), lld 15 on can: when one is
#   installed (scripts/bootstrap installs lld-16) these targets are linked with
#   it, through a folder of the build that holds it as `ld.lld` (g++ 12 finds
#   the linker of -fuse-ld=lld on its -B path); without one they are linked
#   as before, unpacked.
#
# A function the profile names but the build no longer has is passed over;
# one the profile does not name keeps its place after the ordered ones. Only
# lld reads the order (GNU ld and gold lay the code out as before).
if(LIRVA_LINKER STREQUAL "lld")
  find_program(LIRVA_RELR_LLD NAMES ld.lld-16 ld.lld-17 ld.lld-18 ld.lld-15
               DOC "An lld that packs relative relocations for glibc (15 or later)")
  if(LIRVA_RELR_LLD)
    set(_lirva_relr_dir "${CMAKE_BINARY_DIR}/relr-linker")
    file(MAKE_DIRECTORY "${_lirva_relr_dir}")
    file(CREATE_LINK "${LIRVA_RELR_LLD}" "${_lirva_relr_dir}/ld.lld" SYMBOLIC)
    set(LIRVA_RELR_LINK_OPTIONS "-B${_lirva_relr_dir}/" "LINKER:-z,pack-relative-relocs")
  endif()
endif()

function(lirva_start_layout target)
  cmake_parse_arguments(ARG "" "ORDER" "" ${ARGN})
  set(release "$<CONFIG:Release>")
  target_link_options(${target} PRIVATE "$<${release}:LINKER:--gc-sections>")
  foreach(option IN LISTS LIRVA_RELR_LINK_OPTIONS)
    target_link_options(${target} PRIVATE "$<${release}:${option}>")
  endforeach()
  if(ARG_ORDER AND LIRVA_LINKER STREQUAL "lld" AND EXISTS "${ARG_ORDER}")
    target_link_options(${target} PRIVATE
      "$<${release}:LINKER:--symbol-ordering-file=${ARG_ORDER}>"
      "$<${release}:LINKER:--no-warn-symbol-ordering>")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${ARG_ORDER}")
  endif()
endfunction()
