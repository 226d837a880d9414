# kelvorn_warnings(target): the project's warning set, as errors when KELVORN_WERROR is on.
function(kelvorn_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    if(KELVORN_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# kelvorn_gtest(name SOURCES... LIBS...): a GoogleTest executable registered with CTest.
function(kelvorn_gtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
    kelvorn_warnings(${name})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# kelvorn_qtest(name SOURCES... LIBS...): a QtTest executable (widgets, offscreen) registered with CTest.
function(kelvorn_qtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test Qt6::Widgets)
    kelvorn_warnings(${name})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
