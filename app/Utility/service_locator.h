#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <typeindex>

// Process-wide singletons, registered at start-up under their interface type.
class ServiceLocator {
public:
    static ServiceLocator& instance()
    {
        static ServiceLocator locator;
        return locator;
    }

    template <class T>
    void registerSingleton(std::shared_ptr<T> service)
    {
        _services[std::type_index(typeid(T))] = std::move(service);
    }

    template <class T>
    bool isRegistered() const
    {
        return _services.count(std::type_index(typeid(T))) != 0;
    }

    // Throws when nothing is registered under T: a start-up ordering fault.
    template <class T>
    std::shared_ptr<T> get() const
    {
        auto it = _services.find(std::type_index(typeid(T)));
        if (it == _services.end())
            throw std::logic_error(std::string("Not registered: ") + typeid(T).name());
        return std::static_pointer_cast<T>(it->second);
    }

    // The singleton registered under T, made with its default constructor on first use.
    template <class T>
    std::shared_ptr<T> obtain()
    {
        if (!isRegistered<T>())
            registerSingleton(std::make_shared<T>());
        return get<T>();
    }

    template <class T>
    void unregister()
    {
        _services.erase(std::type_index(typeid(T)));
    }

    void reset() { _services.clear(); }

private:
    ServiceLocator() = default;
    std::map<std::type_index, std::shared_ptr<void>> _services;
};
