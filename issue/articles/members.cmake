# The articles: UTF-8 markup under issue/articles/, converted by "vxpack article" (vxtool's
# article verb) into the magazine's text format. The source NAME.txt becomes the member
# NAME.TXT; the contents article comes first.
set(VX_ARTICLES
  TARTALOM READER KEYS SCHEMES MUSIC MAGYAR BUILD MAKEYOUR CHARSET PROBA GALLERY)
file(MAKE_DIRECTORY ${VX_ISSUE_WORK}/articles)
foreach(article ${VX_ARTICLES})
  set(src ${CMAKE_CURRENT_LIST_DIR}/${article}.txt)
  set(out ${VX_ISSUE_WORK}/articles/${article}.TXT)
  add_custom_command(
    OUTPUT ${out}
    COMMAND vxpack article ${src} -o ${out}
    DEPENDS vxpack ${src}
    COMMENT "Converting the article ${article}.TXT"
    VERBATIM)
  list(APPEND VX_ISSUE_MEMBERS "${article}.TXT=${out}")
  list(APPEND VX_ISSUE_FILES ${out})
endforeach()
