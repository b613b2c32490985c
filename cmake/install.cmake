# Install rules: the program and pwview, their manual pages, the sysop's documents and
# the licence, with a sample PNLWRT.CFG and the demo BBS. The program finds its data
# through the PNLWRT.CFG of the directory it runs in, so nothing here is compiled into it.
include(GNUInstallDirs)

install(TARGETS panelwright pwview RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/man/panelwright.1 ${PROJECT_SOURCE_DIR}/man/pwview.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The licence goes beside the sysop's texts in their form: LICENSE.TXT, CR LF.
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/LICENSE.TXT @ONLY
  NEWLINE_STYLE DOS)
install(FILES
  ${PROJECT_BINARY_DIR}/LICENSE.TXT
  ${PROJECT_SOURCE_DIR}/PNLWRT.DOC
  ${PROJECT_SOURCE_DIR}/README.md
  ${PROJECT_SOURCE_DIR}/WHATSNEW.TXT
  ${PROJECT_SOURCE_DIR}/packaging/PNLWRT.CFG
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The demo's display directory starts empty; its placeholder file stays behind.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/demo-bbs DESTINATION ${CMAKE_INSTALL_DOCDIR}
  PATTERN .gitkeep EXCLUDE)

# The packaging script names its packages from this, so the version lives only in
# project().
file(WRITE ${PROJECT_BINARY_DIR}/panelwright-version.txt "${PROJECT_VERSION}\n")
