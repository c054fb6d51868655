# The OpenSSL DLLs for 64-bit Windows that scripts/build-openssl-windows keeps
# outside the source tree. vanix_copy_openssl_dlls(<target>) puts them beside
# the target's executable after each build; without them (not built yet, or a
# 32-bit build) nothing is copied and the program runs over http.
set(VANIX_OPENSSL_DLL_DIR "" CACHE PATH "Folder of libcrypto-3-x64.dll and libssl-3-x64.dll (empty: the build script's cache)")
set(VANIX_OPENSSL_DLLS "")
if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(_openssl_dir "${VANIX_OPENSSL_DLL_DIR}")
  if(NOT _openssl_dir)
    if(DEFINED ENV{VANIX_CACHE})
      set(_openssl_dir "$ENV{VANIX_CACHE}/openssl-mingw64")
    else()
      set(_openssl_dir "$ENV{HOME}/.cache/vanix/openssl-mingw64")
    endif()
  endif()
  if(EXISTS "${_openssl_dir}/libssl-3-x64.dll" AND EXISTS "${_openssl_dir}/libcrypto-3-x64.dll")
    set(VANIX_OPENSSL_DLLS "${_openssl_dir}/libcrypto-3-x64.dll" "${_openssl_dir}/libssl-3-x64.dll")
    message(STATUS "OpenSSL DLLs: ${_openssl_dir}")
  else()
    message(STATUS "OpenSSL DLLs: none (scripts/build-openssl-windows makes them); TLS tests will be skipped")
  endif()
endif()

function(vanix_copy_openssl_dlls target)
  if(VANIX_OPENSSL_DLLS)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND "${CMAKE_COMMAND}" -E copy_if_different ${VANIX_OPENSSL_DLLS} "$<TARGET_FILE_DIR:${target}>"
      VERBATIM)
  endif()
endfunction()
