#pragma once

#include <cassert>
#include <utility>

// A node of a List: a copy of the value, the next link (null after the last
// node) and the previous link, circular through the first node (the first
// node's previous link is the last node; a lone node points at itself).
template <class T>
struct ListNode
{
    explicit ListNode(const T& v) : value(v) {}
    explicit ListNode(T&& v) : value(std::move(v)) {}

    T value;
    ListNode* next = nullptr;
    ListNode* prev = nullptr;
};

template <class T>
class ListIterator;

// The doubly linked list every game list uses. Append, prepend, insert and
// remove take constant time; counting and finding walk the list.
template <class T>
class List
{
public:
    using Node = ListNode<T>;

    List() = default;
    List(const List& other) { AppendAll(other); }
    List(List&& other) noexcept : m_first(other.m_first) { other.m_first = nullptr; }
    ~List() { Clear(); }

    List& operator=(const List& other)
    {
        if (this != &other)
        {
            Clear();
            AppendAll(other);
        }
        return *this;
    }
    List& operator=(List&& other) noexcept
    {
        if (this != &other)
        {
            Clear();
            m_first = other.m_first;
            other.m_first = nullptr;
        }
        return *this;
    }

    Node* First() const { return m_first; }
    Node* Last() const { return m_first ? m_first->prev : nullptr; }
    bool IsEmpty() const { return m_first == nullptr; }

    Node* Append(const T& value) { return Link(Last(), new Node(value)); }
    Node* Append(T&& value) { return Link(Last(), new Node(std::move(value))); }
    Node* Prepend(const T& value) { return Link(nullptr, new Node(value)); }
    // Places the new node after the given one; with null it becomes the first.
    Node* InsertAfter(Node* after, const T& value) { return Link(after, new Node(value)); }

    void Remove(Node* node)
    {
        assert(node && m_first);
        Node* next = node->next;
        Node* prev = node->prev;
        if (prev == node)
        {
            m_first = nullptr;
        }
        else
        {
            Node* after = next ? next : m_first;
            if (node == m_first)
                m_first = next;
            else
                prev->next = next;
            after->prev = prev;
        }
        delete node;
    }

    void Clear()
    {
        Node* n = m_first;
        m_first = nullptr;
        while (n)
        {
            Node* next = n->next;
            delete n;
            n = next;
        }
    }

    int Count() const
    {
        int count = 0;
        for (Node* n = m_first; n; n = n->next)
            ++count;
        return count;
    }

    // 0: the last node; n >= 1: the n-th node from 1 (a negative n gives the
    // first); null when the list is shorter.
    Node* FindNth(int n) const
    {
        if (!m_first)
            return nullptr;
        if (n == 0)
            return m_first->prev;
        Node* node = m_first;
        for (int i = 1; i < n && node; ++i)
            node = node->next;
        return node;
    }

    Node* Find(const T& value, Node* after = nullptr) const
    {
        for (Node* n = after ? after->next : m_first; n; n = n->next)
            if (n->value == value)
                return n;
        return nullptr;
    }

    Node* AddUnique(const T& value)
    {
        if (Node* found = Find(value))
            return found;
        return Append(value);
    }

    // Position from 1; 0 when the node is not in this list.
    int IndexOf(const Node* node) const
    {
        int index = 1;
        for (Node* n = m_first; n; n = n->next, ++index)
            if (n == node)
                return index;
        return 0;
    }

    void AppendAll(const List& other)
    {
        // Walk a snapshot of the end so that appending a list to itself ends.
        Node* last = other.Last();
        for (Node* n = other.m_first; n; n = n->next)
        {
            Append(n->value);
            if (n == last)
                break;
        }
    }

private:
    Node* Link(Node* after, Node* node)
    {
        if (!m_first)
        {
            node->prev = node;
            m_first = node;
        }
        else if (!after)
        {
            node->next = m_first;
            node->prev = m_first->prev;
            m_first->prev = node;
            m_first = node;
        }
        else
        {
            node->next = after->next;
            node->prev = after;
            (after->next ? after->next : m_first)->prev = node;
            after->next = node;
        }
        return node;
    }

    Node* m_first = nullptr;
};

// Walks a list from its first node; removing the node just returned is safe.
template <class T>
class ListIterator
{
public:
    explicit ListIterator(const List<T>& list) : m_first(list.First()), m_current(list.First()) {}

    ListNode<T>* Next()
    {
        ListNode<T>* node = m_current;
        if (node)
            m_current = node->next;
        return node;
    }

    void Reset() { m_current = m_first; }

private:
    ListNode<T>* m_first;
    ListNode<T>* m_current;
};
