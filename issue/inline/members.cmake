# "VX.PIC": the inline pictures of the articles, one plane each, drawn by vxgen.
set(VX_INLINE_FILE ${VX_ISSUE_WORK}/VX.PIC)
add_custom_command(
  OUTPUT ${VX_INLINE_FILE}
  COMMAND vxgen inline ${VX_ISSUE_WORK}/VX.CHR -o ${VX_INLINE_FILE}
  DEPENDS vxgen ${VX_ISSUE_WORK}/VX.CHR
  COMMENT "Drawing the inline pictures VX.PIC"
  VERBATIM)
list(APPEND VX_ISSUE_MEMBERS "VX.PIC=${VX_INLINE_FILE}")
list(APPEND VX_ISSUE_FILES ${VX_INLINE_FILE})
