# SQLite for the phone database schema reader: Debian's library natively, and for Windows the
# amalgamation that scripts/fetch-sqlite (run by scripts/setup) puts into deps/sqlite3/.
if(DRAVOLIN_WINDOWS)
  set(DRAVOLIN_SQLITE_DIR ${CMAKE_SOURCE_DIR}/deps/sqlite3)
  if(NOT EXISTS ${DRAVOLIN_SQLITE_DIR}/sqlite3.c OR NOT EXISTS ${DRAVOLIN_SQLITE_DIR}/sqlite3.h)
    message(FATAL_ERROR "The SQLite amalgamation is missing in ${DRAVOLIN_SQLITE_DIR}: run scripts/fetch-sqlite "
                        "(scripts/setup runs it)")
  endif()
  add_library(dravolin_sqlite STATIC ${DRAVOLIN_SQLITE_DIR}/sqlite3.c)
  # The amalgamation is not ours: built as it comes, without our warnings.
  target_compile_options(dravolin_sqlite PRIVATE -w)
  target_compile_definitions(dravolin_sqlite PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION
                             SQLITE_DQS=0 SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_WIN32_MALLOC)
  target_include_directories(dravolin_sqlite SYSTEM PUBLIC ${DRAVOLIN_SQLITE_DIR})
  target_link_libraries(dravolin_phone PUBLIC dravolin_sqlite)
else()
  find_package(SQLite3 REQUIRED)
  target_link_libraries(dravolin_phone PUBLIC SQLite::SQLite3)
endif()
