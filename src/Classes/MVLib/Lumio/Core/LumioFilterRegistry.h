#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/foundation/Geometry.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOutput.h"

// The filter classes and setters that a filter pipeline's configuration may name, each setter with the type of
// its one argument; a configuration naming anything else is refused, so a configuration file can only build
// what this table allows. Kernels add their class and setters to standard() in LumioFilterRegistry.cpp.
class LumioFilterRegistry {
public:
    enum class ArgumentType { None, Float, Point, String, FloatList, PointList, StringList };
    using Argument = std::variant<std::monostate, double, Point, std::string, std::vector<double>, std::vector<Point>,
                                  std::vector<std::string>>;
    using Factory = std::function<std::shared_ptr<LumioOutput>()>;
    struct Setter {
        ArgumentType type = ArgumentType::None;
        std::function<void(LumioOutput&, const Argument&)> apply;
    };

    static const LumioFilterRegistry& standard();

    template<class Filter>
    void addFilter(const std::string& className)
    {
        m_factories[className] = [] { return makeLumio<Filter>(); };
    }

    // `selector` as the configuration names it: "setBrightness:" for a setter of one argument of a supported type
    // (double, float, Point, std::string or a vector of one of them), "name" for an action without one.
    template<class Filter, class Value>
    void addSetter(const std::string& className, const std::string& selector, void (Filter::*setter)(Value))
    {
        using Stored = std::decay_t<Value>;
        m_setters[className][selector] = {typeOf<Stored>(), [setter](LumioOutput& filter, const Argument& argument) {
                                              (static_cast<Filter&>(filter).*setter)(valueOf<Stored>(argument));
                                          }};
    }
    template<class Filter>
    void addSetter(const std::string& className, const std::string& selector, void (Filter::*action)())
    {
        m_setters[className][selector] = {ArgumentType::None, [action](LumioOutput& filter, const Argument&) {
                                              (static_cast<Filter&>(filter).*action)();
                                          }};
    }

    // Null for a class the table does not have.
    std::shared_ptr<LumioOutput> makeFilter(const std::string& className) const;
    // Null for a selector the class does not have in the table.
    const Setter* setter(const std::string& className, const std::string& selector) const;
    // Every class the table makes, in name order.
    std::vector<std::string> classNames() const;

private:
    template<class T>
    static constexpr ArgumentType typeOf()
    {
        if constexpr (std::is_same_v<T, double> || std::is_same_v<T, float>)
            return ArgumentType::Float;
        else if constexpr (std::is_same_v<T, Point>)
            return ArgumentType::Point;
        else if constexpr (std::is_same_v<T, std::string>)
            return ArgumentType::String;
        else if constexpr (std::is_same_v<T, std::vector<double>>)
            return ArgumentType::FloatList;
        else if constexpr (std::is_same_v<T, std::vector<Point>>)
            return ArgumentType::PointList;
        else {
            static_assert(std::is_same_v<T, std::vector<std::string>>,
                          "a setter argument the configuration cannot give");
            return ArgumentType::StringList;
        }
    }
    template<class T>
    static T valueOf(const Argument& argument)
    {
        if constexpr (std::is_same_v<T, float>)
            return float(std::get<double>(argument));
        else
            return std::get<T>(argument);
    }

    std::map<std::string, Factory> m_factories;
    std::map<std::string, std::map<std::string, Setter>> m_setters;
};
