/*
 * Turns the OpenGL error flag into a log message. One glGetError call reads a single code, a
 * switch maps it to a name and a description, and the message is built from the caller's file,
 * line and expression text. Any other error flag that is still set stays for the next check.
 */
#include "orvapp/renderer/opengl/CheckGLError.h"

#include "orvapp/renderer/RenderLog.h"

#include <glad/gl.h>

#include <cstring>

namespace Orv {

namespace {
// Not in the core 3.3 names the loader is generated for, yet compatibility contexts report them.
constexpr GLenum kStackOverflow = 0x0503;
// These are compared as plain numbers, so the switch can still name these codes even though the
// loader does not define them.
constexpr GLenum kStackUnderflow = 0x0504;
} // namespace

unsigned CheckGLError(const char* file, int line, const char* expression) {
    const GLenum code = glGetError();
    if (code == GL_NO_ERROR) {
        return 0;
    }
    const char* name = "Unknown error";
    const char* description = "No description";
    switch (code) {
    case GL_INVALID_ENUM:
        name = "GL_INVALID_ENUM";
        description = "An unacceptable value has been specified for an enumerated argument.";
        break;
    case GL_INVALID_VALUE:
        name = "GL_INVALID_VALUE";
        description = "A numeric argument is out of range.";
        break;
    case GL_INVALID_OPERATION:
        name = "GL_INVALID_OPERATION";
        description = "The specified operation is not allowed in the current state.";
        break;
    case kStackOverflow:
        name = "GL_STACK_OVERFLOW";
        description = "This command would cause a stack overflow.";
        break;
    case kStackUnderflow:
        name = "GL_STACK_UNDERFLOW";
        description = "This command would cause a stack underflow.";
        break;
    case GL_OUT_OF_MEMORY:
        name = "GL_OUT_OF_MEMORY";
        description = "There is not enough memory left to execute the command.";
        break;
    case GL_INVALID_FRAMEBUFFER_OPERATION:
        name = "GL_INVALID_FRAMEBUFFER_OPERATION";
        description = "The object bound to FRAMEBUFFER_BINDING is not \"framebuffer complete\".";
        break;
    // Codes not listed keep the generic name and description, but they are still logged and
    // returned.
    default:
        break;
    }
    // Only '/' is looked for: a/b/c.cpp is logged as c.cpp, and a path with no slash is logged
    // whole.
    const char* const slash = std::strrchr(file, '/');
    const char* const fileName = slash != nullptr ? slash + 1 : file;
    RenderLog(ELogType::Error, U8String("An internal OpenGL call failed in ") + U8String(fileName) + U8String("(") +
                                   U8String::FromInt32(line) + U8String(").") + U8String("\nExpression:\n   ") +
                                   U8String(expression) + U8String("\nError description:\n   ") + U8String(name) +
                                   U8String("\n   ") + U8String(description));
    // This is non-zero here, because GL_NO_ERROR returned early; callers can treat any non-zero
    // result as a failed call.
    return code;
}

} // namespace Orv
