#pragma once

// A one-operation notification: the owner makes one, hands it to a child
// window or dialog, and the child invokes it on its event. The callee reads
// what it needs from the holder; the holder owns it from hand-over.
class Callbackk
{
public:
    virtual ~Callbackk() = default;
    virtual void Invoke() = 0;
};

// A callback bound to one object and one of its member functions.
template <class T>
class ClassCallbackk final : public Callbackk
{
public:
    using Operation = void (T::*)();

    ClassCallbackk(T* target, Operation operation) : m_target(target), m_operation(operation) {}
    void Invoke() override { (m_target->*m_operation)(); }

private:
    T* m_target;
    Operation m_operation;
};
