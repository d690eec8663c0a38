# The SDK: the libraries under the SDK folders (the runtime, the utility
# library, the world model and both toolkit generations) installed by the
# `dev` component as static libraries (libkaldora-<name>.a) with their
# headers (include/kaldora/<folder>/...), one exported CMake package
#
#   find_package(Kaldora CONFIG REQUIRED COMPONENTS vornui)
#   target_link_libraries(app PRIVATE Kaldora::vornui)   # the rest follows
#
# and a pkg-config file per library (kaldora-<name>.pc).
#
# kaldora_layer and kaldora_part (cmake/Layer.cmake) call
# kaldora_sdk_library for every library they make; one under an SDK folder
# joins the export set, installs the headers of its folder and, at the end
# of the configuration, gets its pkg-config file and its entry in the
# package's dependencies. A new library there needs no edit here.
#
# Each library's class registration list is an object file (see Layer.cmake)
# that every program linking the library must link; it is installed beside
# the archives and named by the exported targets and the pkg-config files.
include_guard(GLOBAL)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KALDORA_SDK_FOLDERS platform ketrane vornWorld vornui vornUI2)
# Debian's multiarch folder where the compiler has one (lib/x86_64-linux-gnu),
# so that cross builds find the pkg-config files too.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(KALDORA_SDK_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE})
else()
  set(KALDORA_SDK_LIBDIR ${CMAKE_INSTALL_LIBDIR})
endif()
set(KALDORA_SDK_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/kaldora)
set(KALDORA_SDK_CMAKEDIR ${KALDORA_SDK_LIBDIR}/cmake/Kaldora)
set(KALDORA_SDK_OBJECTDIR ${KALDORA_SDK_LIBDIR}/kaldora)
set(KALDORA_SDK_PKGCONFIGDIR ${KALDORA_SDK_LIBDIR}/pkgconfig)
set(KALDORA_SDK_TEMPLATES ${CMAKE_CURRENT_LIST_DIR})
# Imported targets of CMake packages that SDK libraries link, and how the
# package config finds them again. pkg-config modules (PkgConfig::<PREFIX>)
# need no entry: they are found again as they were found here.
set(KALDORA_SDK_PACKAGE_nlohmann_json::nlohmann_json "nlohmann_json 3.11")
set(KALDORA_SDK_PACKAGE_tsl::robin_map "tsl-robin-map")
set(KALDORA_SDK_PACKAGE_Boost::headers "Boost 1.74")
set(KALDORA_SDK_PACKAGE_CLI11::CLI11 "CLI11 CONFIG")
# ... and the pkg-config module of each, where it has one (robin-map's and
# Boost's headers are found on the default include path).
set(KALDORA_SDK_PKGCONFIG_nlohmann_json::nlohmann_json nlohmann_json)
set(KALDORA_SDK_PKGCONFIG_CLI11::CLI11 CLI11)

# The folder under src/ of the current source folder when it is an SDK
# folder, else "".
function(kaldora_sdk_folder out)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" top "${folder}")
  if(top IN_LIST KALDORA_SDK_FOLDERS)
    set(${out} ${folder} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# The headers of the current folder, once per folder.
function(kaldora_sdk_headers folder)
  get_property(done GLOBAL PROPERTY KALDORA_SDK_HEADER_FOLDERS)
  if(folder IN_LIST done)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY KALDORA_SDK_HEADER_FOLDERS ${folder})
  install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/ DESTINATION ${KALDORA_SDK_INCLUDEDIR}/${folder} COMPONENT dev
          FILES_MATCHING PATTERN "*.hpp" PATTERN "*.h")
endfunction()

function(kaldora_sdk_library name)
  kaldora_sdk_folder(folder)
  if(NOT folder)
    return()
  endif()
  get_target_property(type ${name} TYPE)
  target_compile_features(${name} INTERFACE cxx_std_20)
  if(KALDORA_SANITIZER_LINK_OPTIONS)
    # Archives built with sanitizers call into their runtimes.
    target_link_options(${name} INTERFACE "$<INSTALL_INTERFACE:${KALDORA_SANITIZER_LINK_OPTIONS}>")
  endif()
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    set_target_properties(${name} PROPERTIES OUTPUT_NAME kaldora-${name})
  endif()
  if(TARGET ${name}_classes)
    install(TARGETS ${name}_classes EXPORT KaldoraTargets OBJECTS DESTINATION ${KALDORA_SDK_OBJECTDIR} COMPONENT dev)
    target_link_libraries(${name} INTERFACE "$<INSTALL_INTERFACE:$<TARGET_OBJECTS:Kaldora::${name}_classes>>")
  endif()
  install(TARGETS ${name} EXPORT KaldoraTargets
          ARCHIVE DESTINATION ${KALDORA_SDK_LIBDIR} COMPONENT dev
          INCLUDES DESTINATION ${KALDORA_SDK_INCLUDEDIR})
  kaldora_sdk_headers(${folder})
  set_property(GLOBAL APPEND PROPERTY KALDORA_SDK_TARGETS ${name})
endfunction()

# What `name` links, sorted into SDK libraries, pkg-config prefixes and
# CMake packages.
function(kaldora_sdk_links name sdkOut pkgOut packageOut)
  get_property(sdk GLOBAL PROPERTY KALDORA_SDK_TARGETS)
  get_target_property(type ${name} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(links ${name} INTERFACE_LINK_LIBRARIES)
  else()
    get_target_property(links ${name} LINK_LIBRARIES)
  endif()
  set(sdkLinks "")
  set(pkgLinks "")
  set(packageLinks "")
  foreach(link IN LISTS links)
    if(link MATCHES "^\\$<" OR NOT link)
      continue()  # the class lists, handled apart
    elseif(link IN_LIST sdk)
      list(APPEND sdkLinks ${link})
    elseif(link MATCHES "^PkgConfig::(.+)$")
      list(APPEND pkgLinks ${CMAKE_MATCH_1})
    elseif(DEFINED KALDORA_SDK_PACKAGE_${link})
      list(APPEND packageLinks ${link})
    else()
      message(FATAL_ERROR "The SDK library ${name} links ${link}, which is neither an SDK library, a pkg-config "
                          "module nor a package listed in cmake/Install.cmake (KALDORA_SDK_PACKAGE_...)")
    endif()
  endforeach()
  set(${sdkOut} ${sdkLinks} PARENT_SCOPE)
  set(${pkgOut} ${pkgLinks} PARENT_SCOPE)
  set(${packageOut} ${packageLinks} PARENT_SCOPE)
endfunction()

# The pkg-config modules behind PkgConfig::<prefix>, as they were asked for.
function(kaldora_sdk_pkg_modules prefix out)
  set(modules ${__pkg_config_arguments_${prefix}})
  list(REMOVE_ITEM modules REQUIRED QUIET IMPORTED_TARGET GLOBAL NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH)
  set(${out} ${modules} PARENT_SCOPE)
endfunction()

function(kaldora_sdk_pkgconfig name sdkLinks pkgPrefixes packages)
  set(requires "")
  foreach(link IN LISTS sdkLinks)
    list(APPEND requires kaldora-${link})
  endforeach()
  foreach(prefix IN LISTS pkgPrefixes)
    kaldora_sdk_pkg_modules(${prefix} modules)
    list(APPEND requires ${modules})
  endforeach()
  foreach(package IN LISTS packages)
    list(APPEND requires ${KALDORA_SDK_PKGCONFIG_${package}})
  endforeach()
  list(REMOVE_DUPLICATES requires)
  list(JOIN requires " " requires)
  set(libs "")
  get_target_property(type ${name} TYPE)
  if(TARGET ${name}_classes)
    file(RELATIVE_PATH objects /${KALDORA_SDK_LIBDIR} /${KALDORA_SDK_OBJECTDIR})
    string(APPEND libs "\${libdir}/${objects}/objects-$<CONFIG>/${name}_classes/${name}_classes.cpp.o ")
  endif()
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    string(APPEND libs "-L\${libdir} -lkaldora-${name} ")
  endif()
  list(JOIN KALDORA_SANITIZER_LINK_OPTIONS " " sanitizers)
  string(APPEND libs "${sanitizers}")
  file(RELATIVE_PATH up /${KALDORA_SDK_PKGCONFIGDIR} /)
  string(REGEX REPLACE "/$" "" up "${up}")
  set(KALDORA_PC_NAME ${name})
  set(KALDORA_PC_PREFIX "\${pcfiledir}/${up}")
  set(KALDORA_PC_REQUIRES "${requires}")
  set(KALDORA_PC_LIBS "${libs}")
  configure_file(${KALDORA_SDK_TEMPLATES}/kaldora.pc.in ${PROJECT_BINARY_DIR}/sdk/kaldora-${name}.pc.in @ONLY)
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/sdk/$<CONFIG>/kaldora-${name}.pc
       INPUT ${PROJECT_BINARY_DIR}/sdk/kaldora-${name}.pc.in)
  install(FILES ${PROJECT_BINARY_DIR}/sdk/$<CONFIG>/kaldora-${name}.pc DESTINATION ${KALDORA_SDK_PKGCONFIGDIR}
          COMPONENT dev)
endfunction()

# At the end of the configuration: the export, the package config and the
# pkg-config files.
function(kaldora_sdk_finish)
  get_property(targets GLOBAL PROPERTY KALDORA_SDK_TARGETS)
  if(NOT targets)
    return()
  endif()
  set(allPkg "")
  set(allPackages "")
  foreach(name IN LISTS targets)
    kaldora_sdk_links(${name} sdkLinks pkgPrefixes packages)
    kaldora_sdk_pkgconfig(${name} "${sdkLinks}" "${pkgPrefixes}" "${packages}")
    list(APPEND allPkg ${pkgPrefixes})
    list(APPEND allPackages ${packages})
  endforeach()
  list(REMOVE_DUPLICATES allPkg)
  list(REMOVE_DUPLICATES allPackages)

  set(dependencies "")
  foreach(package IN LISTS allPackages)
    string(APPEND dependencies "find_dependency(${KALDORA_SDK_PACKAGE_${package}})\n")
  endforeach()
  if(allPkg)
    string(APPEND dependencies "find_dependency(PkgConfig)\n")
  endif()
  foreach(prefix IN LISTS allPkg)
    kaldora_sdk_pkg_modules(${prefix} modules)
    list(JOIN modules " " modules)
    string(APPEND dependencies "if(NOT TARGET PkgConfig::${prefix})\n"
                               "  pkg_check_modules(${prefix} REQUIRED IMPORTED_TARGET ${modules})\n"
                               "endif()\n")
  endforeach()
  set(KALDORA_SDK_DEPENDENCIES "${dependencies}")
  set(KALDORA_SDK_COMPONENTS "${targets}")

  install(EXPORT KaldoraTargets NAMESPACE Kaldora:: DESTINATION ${KALDORA_SDK_CMAKEDIR} COMPONENT dev)
  configure_package_config_file(${KALDORA_SDK_TEMPLATES}/KaldoraConfig.cmake.in
                                ${PROJECT_BINARY_DIR}/sdk/KaldoraConfig.cmake
                                INSTALL_DESTINATION ${KALDORA_SDK_CMAKEDIR})
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/sdk/KaldoraConfigVersion.cmake
                                   VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/sdk/KaldoraConfig.cmake ${PROJECT_BINARY_DIR}/sdk/KaldoraConfigVersion.cmake
          DESTINATION ${KALDORA_SDK_CMAKEDIR} COMPONENT dev)
endfunction()

# The web edition (emcmake) installs no SDK.
if(NOT EMSCRIPTEN)
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL kaldora_sdk_finish)
endif()
