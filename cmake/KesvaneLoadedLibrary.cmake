# A library of the program's own that it loads at run time with dlopen (the
# browser, the HTTP exchanges): only its entry point leaves it, the static
# libraries linked into it stay private, and it links completely, except for
# the sanitizer runtimes, which clang puts into executables only.
function(kesvane_loaded_library target output_name)
    set_target_properties(${target} PROPERTIES
        OUTPUT_NAME ${output_name}
        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL)
    if(KESVANE_SANITIZE)
        target_link_options(${target} PRIVATE -Wl,-z,undefs)
    else()
        target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
endfunction()
