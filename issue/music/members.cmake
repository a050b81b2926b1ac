# The music: the module "SAXOPHO.STM" and the driver member "MODUL.DRV", both made by
# gen_music from compose.cpp.
add_library(vx_demo_music STATIC ${CMAKE_CURRENT_LIST_DIR}/compose.cpp)
target_link_libraries(vx_demo_music PUBLIC vx_music)
target_include_directories(vx_demo_music PUBLIC ${PROJECT_SOURCE_DIR})
add_executable(gen_music ${CMAKE_CURRENT_LIST_DIR}/gen_music.cpp)
target_link_libraries(gen_music PRIVATE vx_demo_music)

set(VX_MUSIC_OUT ${VX_ISSUE_WORK}/music)
file(MAKE_DIRECTORY ${VX_MUSIC_OUT})
add_custom_command(
  OUTPUT ${VX_MUSIC_OUT}/SAXOPHO.STM ${VX_MUSIC_OUT}/MODUL.DRV
  COMMAND gen_music ${VX_MUSIC_OUT}
  DEPENDS gen_music
  COMMENT "Composing the demo music"
  VERBATIM)
list(APPEND VX_ISSUE_MEMBERS "MODUL.DRV=${VX_MUSIC_OUT}/MODUL.DRV"
     "SAXOPHO.STM=${VX_MUSIC_OUT}/SAXOPHO.STM")
list(APPEND VX_ISSUE_FILES ${VX_MUSIC_OUT}/MODUL.DRV ${VX_MUSIC_OUT}/SAXOPHO.STM)
