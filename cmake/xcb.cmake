# Plain xcb, for the framework's clipboard and the clipboard helper:
# looked up once here, used as PkgConfig::XCB.
find_package(PkgConfig REQUIRED)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
