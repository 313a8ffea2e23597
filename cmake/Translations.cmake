# The player's language: po/<language>.po compiled to <build>/share/locale/<language>/LC_MESSAGES/
# quorvale.mo (installed to <prefix>/share/locale), a pseudo-language "qps" made from the template
# with every text in marks (for the tests, not installed), and the desktop entry and metainfo with
# their translations merged in.
find_program(MSGFMT msgfmt)
find_program(MSGEN msgen)
find_program(MSGFILTER msgfilter)
file(STRINGS "${CMAKE_SOURCE_DIR}/po/LINGUAS" QUORVALE_LANGUAGES)
set(QUORVALE_LANGUAGES_PO "")
foreach(language ${QUORVALE_LANGUAGES})
  list(APPEND QUORVALE_LANGUAGES_PO "${CMAKE_SOURCE_DIR}/po/${language}.po")
endforeach()
set(locale_out "${CMAKE_BINARY_DIR}/share/locale")
set(catalogues "")
if(NOT MSGFMT)
  message(WARNING "msgfmt not found (Debian: gettext): the game plays in English only")
else()
  foreach(language ${QUORVALE_LANGUAGES})
    set(mo "${locale_out}/${language}/LC_MESSAGES/quorvale.mo")
    add_custom_command(OUTPUT "${mo}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${locale_out}/${language}/LC_MESSAGES"
      COMMAND ${MSGFMT} --check -o "${mo}" "${CMAKE_SOURCE_DIR}/po/${language}.po"
      DEPENDS "${CMAKE_SOURCE_DIR}/po/${language}.po"
      COMMENT "Catalogue ${language}")
    list(APPEND catalogues "${mo}")
    install(FILES "${mo}" DESTINATION ${CMAKE_INSTALL_DATADIR}/locale/${language}/LC_MESSAGES)
  endforeach()
  if(MSGEN AND MSGFILTER)
    set(pseudo_po "${CMAKE_BINARY_DIR}/po/qps.po")
    set(pseudo_mo "${locale_out}/qps/LC_MESSAGES/quorvale.mo")
    add_custom_command(OUTPUT "${pseudo_mo}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/po" "${locale_out}/qps/LC_MESSAGES"
      COMMAND ${MSGEN} -o "${CMAKE_BINARY_DIR}/po/qps-en.po" "${CMAKE_SOURCE_DIR}/po/quorvale.pot"
      COMMAND ${MSGFILTER} -i "${CMAKE_BINARY_DIR}/po/qps-en.po" -o "${pseudo_po}" --keep-header sed -f "${CMAKE_SOURCE_DIR}/po/pseudo.sed"
      COMMAND ${MSGFMT} -o "${pseudo_mo}" "${pseudo_po}"
      DEPENDS "${CMAKE_SOURCE_DIR}/po/quorvale.pot" "${CMAKE_SOURCE_DIR}/po/pseudo.sed"
      COMMENT "Pseudo-language catalogue qps")
    list(APPEND catalogues "${pseudo_mo}")
  endif()
endif()
add_custom_target(quorvale_translations ALL DEPENDS ${catalogues})
