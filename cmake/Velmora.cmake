# Shared helpers for the subsystem, test and benchmark CMakeLists files.

# velmora_include_root(TARGET PUBLIC|INTERFACE)
# Code includes "net/ByteStream.h". A target under src/X sees only "X/..." of its own, plus the
# folders of the libraries it links: its include root is a folder in the build tree holding one
# link, X -> src/X. So an include of a layer the target does not link fails to compile, and the
# links in the CMakeLists files are the layering (scripts/check-layers.sh checks the order).
# Targets outside src/ (tools, tests, benchmarks) keep the whole of src/.
function(velmora_include_root name scope)
    cmake_path(RELATIVE_PATH CMAKE_CURRENT_SOURCE_DIR BASE_DIRECTORY ${PROJECT_SOURCE_DIR}
               OUTPUT_VARIABLE rel)
    if(rel MATCHES "^src/([^/]+)$")
        set(folder ${CMAKE_MATCH_1})
        set(root ${PROJECT_BINARY_DIR}/include/${folder})
        if(NOT EXISTS ${root}/${folder})
            file(MAKE_DIRECTORY ${root})
            file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
        endif()
        target_include_directories(${name} ${scope} ${root})
    else()
        target_include_directories(${name} ${scope} ${PROJECT_SOURCE_DIR}/src)
    endif()
endfunction()

# velmora_library(NAME [QT] SOURCES ... [LIBS ...])
# A static library with the include root above. QT turns on moc for the target; a library
# under src/ without it must stay free of Qt, and configuring fails if it links Qt, even through
# another library.
function(velmora_library name)
    cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBS" ${ARGN})
    if(ARG_QT AND VELMORA_CORE_ONLY)
        return()
    endif()
    add_library(${name} STATIC ${ARG_SOURCES})
    velmora_include_root(${name} PUBLIC)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    if(ARG_QT)
        set_target_properties(${name} PROPERTIES AUTOMOC ON VELMORA_QT ON)
    endif()
    string(FIND "${CMAKE_CURRENT_SOURCE_DIR}/" "${PROJECT_SOURCE_DIR}/src/" at)
    if(NOT ARG_QT AND at EQUAL 0)
        # Once every target exists: nothing it links, however indirectly, may bring Qt.
        cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY \"${PROJECT_SOURCE_DIR}\"
                                  CALL velmora_check_qt_free ${name})")
    endif()
endfunction()

function(velmora_check_qt_free name)
    set(pending ${name})
    set(seen "")
    while(pending)
        list(POP_FRONT pending target)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
        else()
            get_target_property(links ${target} LINK_LIBRARIES)
        endif()
        foreach(lib IN LISTS links)
            if(lib MATCHES "^Qt6?::")
                message(FATAL_ERROR
                        "${name} is declared without QT but links ${lib} through ${target}")
            endif()
            if(TARGET ${lib} AND NOT lib IN_LIST seen)
                get_target_property(imported ${lib} IMPORTED)
                get_target_property(qt ${lib} VELMORA_QT)
                if(qt)
                    message(FATAL_ERROR
                            "${name} is declared without QT but links ${lib}, which uses Qt")
                endif()
                list(APPEND seen ${lib})
                if(NOT imported)
                    list(APPEND pending ${lib})
                endif()
            endif()
        endforeach()
    endwhile()
endfunction()

# velmora_test(NAME SOURCES ... [LIBS ...] [QT] [TIMEOUT seconds] [LABELS ...]
#              [ENVIRONMENT ...] [DEFINITIONS ...] [DEPENDS target ...])
# One GoogleTest executable registered with CTest. QT tests get a QApplication on the
# offscreen platform from tests/support/QtTestMain.cpp; the others use gtest_main.
# DEFINITIONS are compile definitions; DEPENDS names the programs the test runs. Both belong
# in the call rather than after it: in the core-only build (VELMORA_CORE_ONLY) a test that needs
# Qt or a library or program of the Qt part is left out, and then has no target to set them on.
function(velmora_test name)
    cmake_parse_arguments(ARG "QT" "TIMEOUT" "SOURCES;LIBS;LABELS;ENVIRONMENT;DEFINITIONS;DEPENDS"
                          ${ARGN})
    if(VELMORA_CORE_ONLY)
        if(ARG_QT)
            return()
        endif()
        foreach(needed IN LISTS ARG_LIBS ARG_DEPENDS)
            if(NOT TARGET ${needed})
                return()
            endif()
        endforeach()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_DEFINITIONS)
        target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
    endif()
    if(ARG_DEPENDS)
        add_dependencies(${name} ${ARG_DEPENDS})
    endif()
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
    if(ARG_QT)
        set_target_properties(${name} PROPERTIES AUTOMOC ON)
        target_link_libraries(${name} PRIVATE ${ARG_LIBS} velmora_testsupport_qt)
    else()
        target_link_libraries(${name} PRIVATE ${ARG_LIBS} velmora_testsupport GTest::gtest_main)
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VELMORA_SOURCE_DIR=${PROJECT_SOURCE_DIR};VELMORA_BINARY_DIR=${PROJECT_BINARY_DIR};${ARG_ENVIRONMENT}")
    if(ARG_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
endfunction()

# velmora_benchmark(NAME SOURCES ... [LIBS ...])
function(velmora_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/bench)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()
