# HELLO, the program that the program links of the articles run. It is no member: it lies
# next to the container in the issue folder.
add_executable(vx_hello ${CMAKE_CURRENT_LIST_DIR}/hello.cpp)
set_target_properties(vx_hello PROPERTIES OUTPUT_NAME HELLO RUNTIME_OUTPUT_DIRECTORY ${VX_ISSUE_DIR})
list(APPEND VX_ISSUE_EXTRA_TARGETS vx_hello)
