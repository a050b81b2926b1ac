# The full-screen pictures: drawn and encoded by make_pictures at build time.
add_executable(make_pictures ${CMAKE_CURRENT_LIST_DIR}/make_pictures.cpp)
target_link_libraries(make_pictures PRIVATE vx_lbm)

set(VX_PICTURES_DIR ${VX_ISSUE_WORK}/pictures)
set(VX_PICTURE_NAMES BEGIN.LBM PIC0D.LBM PIC10.LBM PIC12.LBM PIC13.LBM)
set(VX_PICTURE_FILES "")
foreach(name ${VX_PICTURE_NAMES})
  list(APPEND VX_PICTURE_FILES ${VX_PICTURES_DIR}/${name})
  list(APPEND VX_ISSUE_MEMBERS "${name}=${VX_PICTURES_DIR}/${name}")
endforeach()
add_custom_command(
  OUTPUT ${VX_PICTURE_FILES}
  COMMAND make_pictures ${VX_PICTURES_DIR}
  DEPENDS make_pictures
  COMMENT "Drawing the demo pictures"
  VERBATIM)
list(APPEND VX_ISSUE_FILES ${VX_PICTURE_FILES})
add_custom_target(demo_pictures DEPENDS ${VX_PICTURE_FILES})
