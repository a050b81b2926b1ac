# "MENU.PIC": the panel and the seven buttons' up and down looks, drawn by vxgen, lettered
# with the title font of VX.CHR.
set(VX_PANEL_FILE ${VX_ISSUE_WORK}/MENU.PIC)
add_custom_command(
  OUTPUT ${VX_PANEL_FILE}
  COMMAND vxgen panel ${VX_ISSUE_WORK}/VX.CHR -o ${VX_PANEL_FILE}
  DEPENDS vxgen ${VX_ISSUE_WORK}/VX.CHR
  COMMENT "Drawing the panel MENU.PIC"
  VERBATIM)
list(APPEND VX_ISSUE_MEMBERS "MENU.PIC=${VX_PANEL_FILE}")
list(APPEND VX_ISSUE_FILES ${VX_PANEL_FILE})
