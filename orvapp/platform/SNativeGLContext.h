#pragma once

// Base of an OpenGL context handle of the native context layer (SNativeGLImpl).
class SNativeGLContext {
public:
    SNativeGLContext() = default;
    SNativeGLContext(const SNativeGLContext&) = delete;
    SNativeGLContext& operator=(const SNativeGLContext&) = delete;
    virtual ~SNativeGLContext() = default;
};
