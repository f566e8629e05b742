# Every binary of ours carries a version marker string; reading "the version of a
# file" scans the file for it. The marker text is fixed; the version follows it.
set(TRELLAN_VERSION_MARKER_PREFIX "@(#)TRELLAN-FILEVERSION:")
set(TRELLAN_FILE_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
string(TIMESTAMP TRELLAN_BUILD_DATE "%b %d %Y" UTC)
configure_file("${CMAKE_CURRENT_LIST_DIR}/version_marker.cpp.in"
               "${CMAKE_BINARY_DIR}/generated/version_marker.cpp" @ONLY)
configure_file("${CMAKE_CURRENT_LIST_DIR}/trellan_version.h.in"
               "${CMAKE_BINARY_DIR}/generated/trellan_version.h" @ONLY)

# Adds the version marker to a target (library or executable).
function(trellan_embed_version target)
  target_sources(${target} PRIVATE "${CMAKE_BINARY_DIR}/generated/version_marker.cpp")
  target_include_directories(${target} PRIVATE "${CMAKE_BINARY_DIR}/generated")
endfunction()
