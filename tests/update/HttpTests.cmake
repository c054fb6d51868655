vanix_add_test(http_message_test SOURCES HttpMessageTest.cpp)

# Fixtures of the exchange tests: certificates made at build time with the
# openssl tool, and the local server script.
set(VANIX_TEST_CERTS "${CMAKE_CURRENT_BINARY_DIR}/certs")
add_custom_command(
  OUTPUT "${VANIX_TEST_CERTS}/ca.der"
  COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/make_test_certs.sh" "${VANIX_TEST_CERTS}"
  DEPENDS make_test_certs.sh
  COMMENT "Making the test certificates")
add_custom_target(update_test_certs DEPENDS "${VANIX_TEST_CERTS}/ca.der")
add_library(update_test_support STATIC CheckServer.cpp)
target_compile_definitions(update_test_support PUBLIC
  VANIX_TEST_CERTS="${VANIX_TEST_CERTS}"
  VANIX_CHECK_SERVER_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/check_server.py")
add_dependencies(update_test_support update_test_certs)
if(WIN32)
  target_link_libraries(update_test_support PUBLIC ws2_32)
endif()

vanix_add_test(exchange_native_test SOURCES ExchangeNativeTest.cpp NATIVE_ONLY LIBS update_test_support)
vanix_add_test(http_client_test SOURCES HttpClientTest.cpp WINDOWS_ONLY LIBS update_test_support)
if(WIN32)
  vanix_copy_openssl_dlls(http_client_test)
endif()
vanix_add_test(http_custo_test SOURCES HttpCustoTest.cpp WINDOWS_ONLY)

# The update check end to end: a fixture executable to identify, built like a
# product of "Acme & Co é", version 4.0.1.0.
vanix_pe_fixture(tallix_lite_tool BITS 64 FILEVERSION "4,0,1,0" TRANSLATION "0x0409, 1252" TABLE
  "040904E4|ProductName=My Tool|CompanyName=Acme & Co \\x00E9|FileVersion=4.0.1.0|ProductVersion=4.0.1.0")
add_custom_target(tallix_lite_fixture DEPENDS "${VANIX_FIXTURE_DIR}/tallix_lite_tool.exe")
if(WIN32)
  string(REPLACE "/" "\\\\" tallix_lite_tool "Z:${VANIX_FIXTURE_DIR}/tallix_lite_tool.exe")
  vanix_add_test(tallix_lite_test SOURCES TallixLiteTest.cpp WINDOWS_ONLY LIBS update_test_support)
  vanix_add_test(tallix_lite_nossl_test SOURCES TallixLiteNoSslTest.cpp WINDOWS_ONLY LIBS update_test_support)
  vanix_add_test(tallix_lite_workstation_test SOURCES TallixLiteWorkstationTest.cpp WINDOWS_ONLY
                 LIBS update_test_support)
  vanix_copy_openssl_dlls(tallix_lite_test)
  vanix_copy_openssl_dlls(tallix_lite_workstation_test)
  foreach(test tallix_lite_test tallix_lite_nossl_test tallix_lite_workstation_test)
    target_compile_definitions(${test} PRIVATE VANIX_TALLIX_TOOL="${tallix_lite_tool}")
    add_dependencies(${test} tallix_lite_fixture)
  endforeach()
endif()

# Where the TLS library is loaded from: a probe program and a library planted
# in its current folder under the TLS library's name.
if(WIN32)
  add_executable(openssl_load_probe plant/openssl_load_probe.cpp)
  target_link_libraries(openssl_load_probe PRIVATE vanix_win)
  target_link_options(openssl_load_probe PRIVATE -municode)
  add_library(planted_library SHARED plant/planted_library.c)
  set_target_properties(planted_library PROPERTIES PREFIX "" OUTPUT_NAME "libcrypto-3-x64"
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/planted")
  vanix_add_test(openssl_load_test SOURCES OpenSslLoadTest.cpp WINDOWS_ONLY)
  vanix_copy_openssl_dlls(openssl_load_test)
  target_compile_definitions(openssl_load_test PRIVATE
    VANIX_LOAD_PROBE="$<TARGET_FILE:openssl_load_probe>"
    VANIX_PLANTED_LIBRARY="$<TARGET_FILE:planted_library>")
  add_dependencies(openssl_load_test openssl_load_probe planted_library)
endif()

# The TLS tests put the test CA into the user's certificate stores (one of
# them into the Disallowed store): never two of them side by side.
if(WIN32)
  set_tests_properties(http_client_test tallix_lite_test tallix_lite_workstation_test
    PROPERTIES RESOURCE_LOCK user_certificate_stores)
endif()
