# cmake -DLINKS=FILE -P corelinks.cmake
# FILE lists the core library's link closure, one CMake list. The core must
# stay free of every window library: a game that a test, a projector view or
# a console tool drives needs no screen.
file(READ "${LINKS}" links)
string(STRIP "${links}" links)
if(NOT links MATCHES "(^|;)bzukcore(;|$)" OR NOT links MATCHES "(^|;)Qt6::Core(;|$)")
    message(FATAL_ERROR "not the core library's link closure: ${links}")
endif()
set(refused)
foreach(lib IN LISTS links)
    if(lib MATCHES "^Qt6::(Gui|Widgets|Multimedia|MultimediaWidgets|Svg|SvgWidgets|OpenGL|OpenGLWidgets)$"
       OR lib MATCHES "^(X11|OpenGL|WrapOpenGL|Vulkan)::" OR lib STREQUAL "bzuk")
        list(APPEND refused ${lib})
    endif()
endforeach()
if(refused)
    message(FATAL_ERROR "bzukcore links window libraries: ${refused} (all: ${links})")
endif()
message(STATUS "bzukcore links: ${links}")
