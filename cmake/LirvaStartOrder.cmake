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
# A function the profile names but the build no longer has is passed over;
# one the profile does not name keeps its place after the ordered ones. Only
# lld reads the order (GNU ld and gold lay the code out as before).
function(lirva_start_layout target)
  cmake_parse_arguments(ARG "" "ORDER" "" ${ARGN})
  set(release "$<CONFIG:Release>")
  target_link_options(${target} PRIVATE "$<${release}:LINKER:--gc-sections>")
  if(ARG_ORDER AND LIRVA_LINKER STREQUAL "lld" AND EXISTS "${ARG_ORDER}")
    target_link_options(${target} PRIVATE
      "$<${release}:LINKER:--symbol-ordering-file=${ARG_ORDER}>"
      "$<${release}:LINKER:--no-warn-symbol-ordering>")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${ARG_ORDER}")
  endif()
endfunction()
