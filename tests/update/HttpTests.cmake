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
