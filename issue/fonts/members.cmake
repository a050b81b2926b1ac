# "VX.CHR": the text and title fonts, laid out from the Linux console's VGA-style fonts
# (package console-setup-linux; scripts/install-deps installs it).
set(VX_CONSOLEFONTS /usr/share/consolefonts)
set(VX_TEXT_PSF ${VX_CONSOLEFONTS}/Uni2-VGA16.psf.gz)
set(VX_TITLE_PSF ${VX_CONSOLEFONTS}/Uni2-VGA32x16.psf.gz)
foreach(font ${VX_TEXT_PSF} ${VX_TITLE_PSF})
  if(NOT EXISTS ${font})
    message(FATAL_ERROR "${font} is missing: run scripts/install-deps (package console-setup-linux)")
  endif()
endforeach()
set(VX_FONT_FILE ${VX_ISSUE_WORK}/VX.CHR)
add_custom_command(
  OUTPUT ${VX_FONT_FILE}
  COMMAND vxgen fonts ${VX_TEXT_PSF} ${VX_TITLE_PSF} -o ${VX_FONT_FILE}
  DEPENDS vxgen ${VX_TEXT_PSF} ${VX_TITLE_PSF}
  COMMENT "Laying out the fonts VX.CHR"
  VERBATIM)
list(APPEND VX_ISSUE_MEMBERS "VX.CHR=${VX_FONT_FILE}")
list(APPEND VX_ISSUE_FILES ${VX_FONT_FILE})
