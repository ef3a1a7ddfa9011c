# Writes the header that names the interface between the programs and the
# picture module (render/picture_identity.cpp): the project's version and one
# SHA-256 digest of the headers of every library whose types the two pass
# between them. Run at build time, whenever one of those headers changes:
#
#   cmake -DSOURCE_DIR=... -DOUTPUT=... -DVERSION=... -P picture_interface_digest.cmake
#
# The folders' headers are taken whole, as any of them may change a layout
# handed across; a change that does not only makes a module of the old build
# refused, which the same build never meets.
set(folders platform mapfile hexgrid changes render)
set(listing "")
foreach(folder IN LISTS folders)
  file(GLOB headers RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h)
  list(SORT headers)
  foreach(header IN LISTS headers)
    file(SHA256 ${SOURCE_DIR}/${header} digest)
    string(APPEND listing "${header} ${digest}\n")
  endforeach()
endforeach()
string(SHA256 digest "${listing}")
set(text "// Made by cmake/picture_interface_digest.cmake at every change of the headers.
#define RUTMIRE_PICTURE_INTERFACE_VERSION \"${VERSION}\"
#define RUTMIRE_PICTURE_INTERFACE_DIGEST \"${digest}\"
")
# Written every time, so that the build does not run this again until a
# header changes.
file(WRITE ${OUTPUT} "${text}")
