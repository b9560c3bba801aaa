# ks_fonts: regenerates the subset fonts in assets/fonts/ from Debian's Noto fonts. Not part
# of the default build: the generated fonts are committed, so building needs neither
# fontTools nor the 20 MB CJK collection. Run it after adding texts to
# assets/text/charset_sources/ or new non-ASCII strings under game/ or scenes/.
#
# Debian's fontTools lives in the system interpreter; a python3 earlier on PATH (pyenv,
# virtualenv) usually lacks it, so /usr/bin is searched first.
find_program(KS_FONTS_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT KS_FONTS_PYTHON)
  find_program(KS_FONTS_PYTHON NAMES python3)
endif()

file(GLOB KS_CHARSET_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/text/charset_sources/*.txt")
add_custom_target(ks_fonts
  COMMAND ${KS_FONTS_PYTHON} ${CMAKE_SOURCE_DIR}/tools/fonts/subset_fonts.py
          --root ${CMAKE_SOURCE_DIR} --out ${CMAKE_SOURCE_DIR}/assets/fonts
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/fonts/subset_fonts.py ${CMAKE_SOURCE_DIR}/tools/fonts/charset.txt
          ${KS_CHARSET_SOURCES}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  COMMENT "Subsetting the shipped fonts into assets/fonts"
  VERBATIM)
