# ks_sprites: redraws the HUD and menu sprites in assets/sprites/ (and slices.txt) with
# tools/sprites/draw_sprites.py, and writes a contact sheet of them all to
# <build>/sprites_sheet.png to look at. Not part of the default build: the sprites are
# committed. Needs only the Python standard library.
find_program(KS_SPRITES_PYTHON NAMES python3)
add_custom_target(ks_sprites
  COMMAND ${KS_SPRITES_PYTHON} ${CMAKE_SOURCE_DIR}/tools/sprites/draw_sprites.py
          --sheet ${CMAKE_BINARY_DIR}/sprites_sheet.png ${CMAKE_SOURCE_DIR}/assets/sprites
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/sprites/draw_sprites.py ${CMAKE_SOURCE_DIR}/tools/sprites/vector.py
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  COMMENT "Drawing the UI sprites into assets/sprites"
  VERBATIM)
