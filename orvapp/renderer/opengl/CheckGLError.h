#pragma once

namespace Orv {

// Reads one OpenGL error; when there is one, logs it naming the file (without folders), line and call text,
// and returns its code. 0 when there was none.
unsigned CheckGLError(const char* file, int line, const char* expression);

} // namespace Orv

// Runs an OpenGL call and checks the error it left.
#define ORV_GL_CHECK(call)                                                                                             \
    do {                                                                                                               \
        call;                                                                                                          \
        ::Orv::CheckGLError(__FILE__, __LINE__, #call);                                                                \
    } while (false)
