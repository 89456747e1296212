# Bitmap resources embedded in a library: a picture kept as text in the source tree is
# turned into a BMP file image at build time and compiled into the target, registered
# under its name for platform::FindResource and TBitmap::LoadFromResourceName.
#
#   varn_add_bitmap_resource(TARGET NAME TEXTFILE)
#   varn_add_icon_resource(TARGET NAME TEXTFILE)
#
# TEXTFILE holds one line per pixel row, the top row first; each line has one hexadecimal
# digit per pixel, an index into the standard 16-colour palette:
#   0 black   1 maroon  2 green  3 olive   4 navy  5 purple   6 teal  7 silver
#   8 gray    9 red     A lime   B yellow  C blue  D magenta  E aqua  F white
# The image has 4 bits per pixel; its lower-left pixel is the colour drawn transparent.
# An icon resource is an icon file image with one icon of the picture, 16 colours, whose
# magenta pixels are transparent.
# Call it in the folder that defines TARGET; once this file is included, every folder can.

# The pictures are made by the tool varn-bitmap-resource (tools/bitmap-resource), which this
# build makes first.

# varn_add_picture_resource(TARGET NAME TEXTFILE OUTPUT [--icon]): the build step of both.
function(varn_add_picture_resource TARGET NAME TEXTFILE OUTPUT)
  get_filename_component(input ${TEXTFILE} ABSOLUTE)
  add_custom_command(
    OUTPUT ${OUTPUT}
    COMMAND varn-bitmap-resource ${ARGN} ${NAME} ${input} ${OUTPUT}
    DEPENDS ${input} varn-bitmap-resource
    COMMENT "Picture resource ${NAME} of ${TARGET}"
    VERBATIM)
  target_sources(${TARGET} PRIVATE ${OUTPUT})
endfunction()

function(varn_add_bitmap_resource TARGET NAME TEXTFILE)
  varn_add_picture_resource(${TARGET} ${NAME} ${TEXTFILE}
                            ${CMAKE_CURRENT_BINARY_DIR}/resources/${NAME}.cpp)
endfunction()

function(varn_add_icon_resource TARGET NAME TEXTFILE)
  # Named after the target too: several targets of one folder may carry an icon NAME.
  varn_add_picture_resource(${TARGET} ${NAME} ${TEXTFILE}
                            ${CMAKE_CURRENT_BINARY_DIR}/resources/${TARGET}_${NAME}.cpp --icon)
endfunction()
