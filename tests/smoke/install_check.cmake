# Installs the build into a scratch prefix and checks what a Linux desktop
# needs to offer the program: the program, its menu entry and its icon in the
# hicolor theme (SVG and PNG renditions of the right sizes).
#
#   cmake -DBUILD_DIR=... -DPREFIX=... -DBINDIR=bin -DDATADIR=share
#         -DICON_SIZES="16;32" [-DVALIDATOR=desktop-file-validate] -P install_check.cmake

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${result}):\n${errors}")
endif()

set(desktop_file "${DATADIR}/applications/tinkvell.desktop")
set(expected "${BINDIR}/tinkvell" "${desktop_file}"
    "${DATADIR}/icons/hicolor/scalable/apps/tinkvell.svg")
foreach(size IN LISTS ICON_SIZES)
    list(APPEND expected "${DATADIR}/icons/hicolor/${size}x${size}/apps/tinkvell.png")
endforeach()

set(problems)
foreach(path IN LISTS expected)
    if(NOT EXISTS "${PREFIX}/${path}")
        list(APPEND problems "missing: ${path}")
    endif()
endforeach()

# Each PNG is as large as the theme folder it sits in (width and height from its IHDR chunk).
foreach(size IN LISTS ICON_SIZES)
    set(png "${PREFIX}/${DATADIR}/icons/hicolor/${size}x${size}/apps/tinkvell.png")
    if(EXISTS "${png}")
        file(READ "${png}" header LIMIT 24 HEX)
        string(SUBSTRING "${header}" 0 16 signature)
        string(SUBSTRING "${header}" 32 8 width_hex)
        string(SUBSTRING "${header}" 40 8 height_hex)
        math(EXPR width "0x${width_hex}")
        math(EXPR height "0x${height_hex}")
        if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT width EQUAL size OR NOT height EQUAL size)
            list(APPEND problems "${size}x${size} icon is not a ${size}x${size} PNG (${width}x${height})")
        endif()
    endif()
endforeach()

# The menu entry: one [Desktop Entry] group of key=value lines, no key twice, the keys we rely on.
# Semicolons are CMake's list separator, so they are read as "<sc>".
if(EXISTS "${PREFIX}/${desktop_file}")
    file(READ "${PREFIX}/${desktop_file}" content)
    string(REPLACE ";" "<sc>" content "${content}")
    string(REPLACE "\n" ";" lines "${content}")
    set(keys)
    set(in_group FALSE)
    foreach(line IN LISTS lines)
        if(line STREQUAL "" OR line MATCHES "^#")
            continue()
        elseif(line STREQUAL "[Desktop Entry]" AND NOT in_group)
            set(in_group TRUE)
        elseif(NOT in_group OR NOT line MATCHES "^([A-Za-z0-9-]+(\\[[A-Za-z_@.]+\\])?)=")
            list(APPEND problems "malformed desktop entry line: ${line}")
        else()
            set(key "${CMAKE_MATCH_1}")
            if(key IN_LIST keys)
                list(APPEND problems "desktop entry key twice: ${key}")
            endif()
            list(APPEND keys "${key}")
            if(key MATCHES "^(Categories|Keywords)" AND NOT line MATCHES "<sc>$")
                list(APPEND problems "desktop entry list does not end with a semicolon: ${line}")
            endif()
        endif()
    endforeach()
    foreach(required "Type=Application" "Name=Tinkvell" "Exec=tinkvell" "Icon=tinkvell"
                     "Categories=Education<sc>")
        if(NOT required IN_LIST lines)
            list(APPEND problems "desktop entry lacks ${required}")
        endif()
    endforeach()
    foreach(key "Name[zh_CN]" "Comment" "Comment[zh_CN]")
        if(NOT key IN_LIST keys)
            list(APPEND problems "desktop entry lacks ${key}")
        endif()
    endforeach()
    if(VALIDATOR)
        execute_process(COMMAND "${VALIDATOR}" "${PREFIX}/${desktop_file}"
            RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
        # Hints are suggestions; errors and warnings are not.
        if(NOT result EQUAL 0 OR output MATCHES "error:|warning:")
            list(APPEND problems "desktop-file-validate: ${output}")
        endif()
    endif()
endif()

file(REMOVE_RECURSE "${PREFIX}")
if(problems)
    list(JOIN problems "\n  " report)
    message(FATAL_ERROR "installed tree is incomplete:\n  ${report}")
endif()
