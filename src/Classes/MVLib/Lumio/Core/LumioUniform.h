#pragma once
#include <memory>
#include <type_traits>
#include <vector>

#include "src/Classes/MVLib/Lumio/Core/LumioFilter.h"

// The shader's type for a value kept as `T`: a float for a floating-point setting, an int for an integral one or a
// flag, the value's own type otherwise (Point, Size, LumioVector3 ..., a float array as std::vector<GLfloat>).
template<class T>
using LumioShaderValue =
    std::conditional_t<std::is_floating_point_v<T>, GLfloat, std::conditional_t<std::is_integral_v<T>, GLint, T>>;

// A uniform that every shader of the kernel declares, or one of a base class that only some of its kernels' shaders
// declare (absent, its values go nowhere).
enum class LumioUniformUse { Required, Optional };

// One uniform of a kernel's shader, declared once as a member of the kernel with its name and first value:
//
//     LumioUniform<double> m_brightness{*this, "brightness", 0.0};
//
// It looks its location up in the filter's program (or in `program`, the second program of a two-pass filter)
// when the kernel is made, keeps the value last set for the kernel's getter, and stores it, converted to
// `Shader`, through the filter's uniform table, which replays it before every draw. The first value is stored at
// once, so a kernel never draws with a value another filter left in a shared program. A name the shader texts do
// not declare is logged as an error, and the filter lists it among its uniforms with location -1 (the kernel
// registry's test fails on either).
template<class T, class Shader = LumioShaderValue<T>>
class LumioUniform {
public:
    LumioUniform(LumioFilter& filter, const char* name, T value = {}, std::shared_ptr<GLProgram> program = nullptr,
                 LumioUniformUse use = LumioUniformUse::Required)
        : m_filter(filter),
          m_program(std::move(program)),
          m_location(filter.declareUniform(name, m_program, use == LumioUniformUse::Optional))
    {
        set(value);
    }

    LumioUniform(const LumioUniform&) = delete;
    LumioUniform& operator=(const LumioUniform&) = delete;

    void set(const T& value)
    {
        m_value = value;
        store(Shader(value));
    }
    const T& value() const { return m_value; }
    GLint location() const { return m_location; }

private:
    void store(const Shader& value)
    {
        if constexpr (std::is_same_v<Shader, GLfloat>)
            m_filter.setFloat(value, m_location, m_program);
        else if constexpr (std::is_same_v<Shader, GLint>)
            m_filter.setInteger(value, m_location, m_program);
        else if constexpr (std::is_same_v<Shader, Point>)
            m_filter.setPoint(value, m_location, m_program);
        else if constexpr (std::is_same_v<Shader, Size>)
            m_filter.setSize(value, m_location, m_program);
        else if constexpr (std::is_same_v<Shader, LumioVector3>)
            m_filter.setVec3(value, m_location, m_program);
        else if constexpr (std::is_same_v<Shader, LumioVector4>)
            m_filter.setVec4(value, m_location, m_program);
        else if constexpr (std::is_same_v<Shader, LumioMatrix3x3>)
            m_filter.setMatrix3f(value, m_location, m_program);
        else if constexpr (std::is_same_v<Shader, LumioMatrix4x4>)
            m_filter.setMatrix4f(value, m_location, m_program);
        else {
            static_assert(std::is_same_v<Shader, std::vector<GLfloat>>, "a value no uniform setter stores");
            m_filter.setFloatArray(value.data(), value.size(), m_location, m_program);
        }
    }

    LumioFilter& m_filter;
    std::shared_ptr<GLProgram> m_program;   // null: the filter's own
    GLint m_location;
    T m_value = {};
};
