# Common compile options for every kerbside target: ks_target_defaults(<target>)
function(ks_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
  if(KS_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Debug info stays, compressed: the two flavours' trees together would otherwise take about
# 10 GB, most of it DWARF repeated in every test executable.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-gz KS_HAVE_GZ)
if(KS_HAVE_GZ)
  add_compile_options(-gz)
  add_link_options(-gz)
endif()

if(KS_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
