# HELLO, the program that the program links of the articles run. It is no member: it lies
# next to the container in the issue folder.
add_executable(vx_hello ${CMAKE_CURRENT_LIST_DIR}/hello.cpp)
set_target_properties(vx_hello PROPERTIES OUTPUT_NAME HELLO RUNTIME_OUTPUT_DIRECTORY ${VX_ISSUE_DIR})
list(APPEND VX_ISSUE_EXTRA_TARGETS vx_hello)
# Never sanitized: it runs inside the fence, whose address space limit leaves no room for
# the sanitizers' shadow memory.
if(VX_SANITIZE OR VX_FUZZ)
  target_compile_options(vx_hello PRIVATE -fno-sanitize=all)
  target_link_options(vx_hello PRIVATE -fno-sanitize=all)
endif()
