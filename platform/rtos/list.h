#pragma once

namespace rtos {

/// What an item embeds, once for each list that it can be in at the same time.
template <typename T>
struct ListNode {
    T* next = nullptr;
    T* previous = nullptr;
};

/// A doubly linked list through its items' own nodes. It never allocates, and all zeroes is an
/// empty list. Removing an item invalidates only the iterators that point at it.
template <typename T, ListNode<T> T::*kNode>
class List {
public:
    class Iterator {
    public:
        explicit Iterator(T* item) : item_(item) {}
        T& operator*() const { return *item_; }
        Iterator& operator++() {
            item_ = next(*item_);
            return *this;
        }
        bool operator==(const Iterator&) const = default;

    private:
        T* item_;
    };

    Iterator begin() const { return Iterator(front_); }
    Iterator end() const { return Iterator(nullptr); }

    bool empty() const { return front_ == nullptr; }
    T* front() const { return front_; }
    T* back() const { return back_; }
    static T* next(const T& item) { return (item.*kNode).next; }
    static T* previous(const T& item) { return (item.*kNode).previous; }

    /// Meaningful only for an item that is in this list or in none.
    bool contains(const T& item) const { return front_ == &item || previous(item) != nullptr; }

    void push_front(T& item) { insert_before(front_, item); }
    void push_back(T& item) { insert_before(nullptr, item); }

    /// A null `position` stands for the end.
    void insert_before(T* position, T& item) {
        T*& link_back = position ? (position->*kNode).previous : back_;
        T*& link_forward = link_back ? (link_back->*kNode).next : front_;
        item.*kNode = {position, link_back};
        link_forward = &item;
        link_back = &item;
    }

    /// Inserts before the first item for which `goes_after(item)` holds, or else at the end.
    template <typename Predicate>
    void insert_sorted(T& item, Predicate goes_after) {
        T* position = front_;
        while(position && !goes_after(*position)) {
            position = next(*position);
        }
        insert_before(position, item);
    }

    void remove(T& item) {
        const auto [after, before] = item.*kNode;
        (before ? (before->*kNode).next : front_) = after;
        (after ? (after->*kNode).previous : back_) = before;
        item.*kNode = {};
    }

    /// Returns null when the list is empty.
    T* pop_front() {
        T* const item = front_;
        if(item) remove(*item);
        return item;
    }

private:
    T* front_ = nullptr;
    T* back_ = nullptr;
};

} // namespace rtos
