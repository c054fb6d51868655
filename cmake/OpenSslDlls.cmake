# The OpenSSL DLLs for Windows that scripts/build-openssl-windows keeps outside
# the source tree:
#   64-bit: libcrypto-3-x64.dll, libssl-3-x64.dll  from <cache>/openssl-mingw64
#   32-bit: libcrypto-3.dll, libssl-3.dll          from <cache>/openssl-mingw
# (<cache> is $VANIX_CACHE or ~/.cache/vanix). vanix_copy_openssl_dlls(<target>)
# puts them beside the target's executable at every build; without them (not
# built yet) nothing is copied and the program runs over http.
set(VANIX_OPENSSL_DLL_DIR "" CACHE PATH "Folder of this architecture's OpenSSL DLLs (empty: the build script's cache)")
set(VANIX_OPENSSL_DLLS "")
if(WIN32)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(_openssl_flavour mingw64)
    set(_openssl_suffix -x64)
    set(_openssl_target win64)
  else()
    set(_openssl_flavour mingw)
    set(_openssl_suffix "")
    set(_openssl_target win32)
  endif()
  set(_openssl_dir "${VANIX_OPENSSL_DLL_DIR}")
  if(NOT _openssl_dir)
    if(DEFINED ENV{VANIX_CACHE})
      set(_openssl_dir "$ENV{VANIX_CACHE}/openssl-${_openssl_flavour}")
    else()
      set(_openssl_dir "$ENV{HOME}/.cache/vanix/openssl-${_openssl_flavour}")
    endif()
  endif()
  set(_openssl_names libcrypto-3${_openssl_suffix}.dll libssl-3${_openssl_suffix}.dll)
  if(EXISTS "${_openssl_dir}/libcrypto-3${_openssl_suffix}.dll" AND EXISTS "${_openssl_dir}/libssl-3${_openssl_suffix}.dll")
    list(TRANSFORM _openssl_names PREPEND "${_openssl_dir}/" OUTPUT_VARIABLE VANIX_OPENSSL_DLLS)
    message(STATUS "OpenSSL DLLs: ${_openssl_dir}")
  else()
    message(STATUS "OpenSSL DLLs: none in ${_openssl_dir} (scripts/build-openssl-windows ${_openssl_target} "
                   "makes them): the programs built here check for updates over http, the TLS tests skip")
  endif()
endif()

# A target of its own that runs before <target> is built, at every build: the
# DLLs arrive even when the executable was built before they existed.
function(vanix_copy_openssl_dlls target)
  if(VANIX_OPENSSL_DLLS)
    add_custom_target(${target}_openssl_dlls
      COMMAND "${CMAKE_COMMAND}" -E make_directory "$<TARGET_FILE_DIR:${target}>"
      COMMAND "${CMAKE_COMMAND}" -E copy_if_different ${VANIX_OPENSSL_DLLS} "$<TARGET_FILE_DIR:${target}>"
      VERBATIM)
    add_dependencies(${target} ${target}_openssl_dlls)
  endif()
endfunction()
