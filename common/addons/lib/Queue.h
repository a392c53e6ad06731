#pragma once

#include <cassert>
#include <utility>

// A first-in first-out linked queue. Pop on an empty queue is the caller's
// error: test IsEmpty first.
template <class T>
class Queue
{
public:
    Queue() = default;
    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;
    Queue(Queue&& other) noexcept : m_first(other.m_first), m_last(other.m_last)
    {
        other.m_first = other.m_last = nullptr;
    }
    Queue& operator=(Queue&& other) noexcept
    {
        if (this != &other)
        {
            Clear();
            m_first = std::exchange(other.m_first, nullptr);
            m_last = std::exchange(other.m_last, nullptr);
        }
        return *this;
    }
    ~Queue() { Clear(); }

    bool IsEmpty() const { return m_first == nullptr; }

    void Push(T value)
    {
        auto* node = new Node{std::move(value), nullptr};
        if (m_last)
            m_last->next = node;
        else
            m_first = node;
        m_last = node;
    }

    T Pop()
    {
        assert(m_first);
        Node* node = m_first;
        m_first = node->next;
        if (!m_first)
            m_last = nullptr;
        T value = std::move(node->value);
        delete node;
        return value;
    }

    void Clear()
    {
        while (m_first)
        {
            Node* next = m_first->next;
            delete m_first;
            m_first = next;
        }
        m_last = nullptr;
    }

private:
    struct Node
    {
        T value;
        Node* next;
    };
    Node* m_first = nullptr;
    Node* m_last = nullptr;
};
