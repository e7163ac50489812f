// Intrusive doubly linked list kept in ascending key order between two sentinels; the one container for
// everything that runs, draws or is looked at in a fixed order (tasks, world objects, chat lines, ...).
#pragma once

#include <cstdint>
#include <iterator>
#include <map>

constexpr uint32_t kListHeadKey = 0;
constexpr uint32_t kListTailKey = 0xFFFFFFFFu;

// Header of every element type. T is the element type of the list the element lives in.
template <class T> class ListNode {
public:
    virtual ~ListNode() = default;

    uint32_t key = 0;
    T* next = nullptr;
    T* prev = nullptr;
};

// Keys 0 and 0xFFFFFFFF belong to the sentinels.
inline uint32_t NormaliseListKey(uint32_t key) {
    if (key == kListHeadKey)
        return 1;
    if (key == kListTailKey)
        return kListTailKey - 1;
    return key;
}

template <class T> class TaskList {
public:
    TaskList() = default;
    TaskList(const TaskList&) = delete;
    TaskList& operator=(const TaskList&) = delete;
    virtual ~TaskList() { Clear(); }

    T* head = nullptr;
    T* tail = nullptr;

    // Makes the list usable: empty, with fresh sentinels.
    virtual void Reset() {
        Clear();
        head = new T();
        tail = new T();
        head->key = kListHeadKey;
        tail->key = kListTailKey;
        head->prev = nullptr;
        head->next = tail;
        tail->prev = head;
        tail->next = nullptr;
    }

    // Deletes every element, sentinels included; the list is unusable until the next Reset.
    virtual void Clear() {
        T* e = head;
        while (e) {
            T* next = e->next;
            delete e;
            e = next;
        }
        head = nullptr;
        tail = nullptr;
        lastOfKey_.clear();
    }

    virtual T* Create(uint32_t key) { return CreateOf<T>(key); }
    virtual T* CreateBefore(uint32_t key) { return CreateBeforeOf<T>(key); }

    // A new default element right behind the given one, with its key; null for the tail sentinel.
    virtual T* CreateAt(T* element) {
        if (element == tail)
            return nullptr;
        T* e = new T();
        InsertAfter(element, e);
        return e;
    }

    // Element of a derived class, behind every element of an equal key.
    template <class D> D* CreateOf(uint32_t key) {
        D* e = new D();
        e->key = NormaliseListKey(key);
        InsertAfterEqual(e);
        return e;
    }

    // Element of a derived class, in front of every element of an equal key.
    template <class D> D* CreateBeforeOf(uint32_t key) {
        D* e = new D();
        InsertBeforeEqual(key, e);
        return e;
    }

    // Links an element whose key is already normalised behind every element of an equal key.
    void InsertAfterEqual(T* element) { LinkAfter(LastAtOrBelow(element->key), element); }

    void InsertBeforeEqual(uint32_t key, T* element) {
        element->key = NormaliseListKey(key);
        LinkAfter(LastAtOrBelow(element->key - 1), element);
    }

    int InsertAfter(T* element, T* newElement) {
        if (element == tail)
            return 0;
        newElement->key = element->key == kListHeadKey ? 1 : element->key;
        LinkAfter(element, newElement);
        return 1;
    }

    void RemoveKey(uint32_t key) {
        T* e = head;
        while (e) {
            if (e->key == key) {
                if (e == head || e == tail)
                    return;
                e = Erase(e);
            } else {
                e = e->next;
            }
        }
    }

    // Deletes a non-sentinel element; returns what followed it (the first element for the head, null for the tail).
    T* Erase(T* element) {
        T* next = Unlink(element);
        if (element != head && element != tail)
            delete element;
        return next;
    }

    // As Erase, but the caller owns the unlinked element.
    T* Unlink(T* element) {
        if (element == head)
            return head->next;
        if (element == tail)
            return nullptr;
        T* next = element->next;
        if (next->key != element->key) {
            if (element->prev->key == element->key)
                lastOfKey_[element->key] = element->prev;
            else
                lastOfKey_.erase(element->key);
        }
        element->prev->next = next;
        next->prev = element->prev;
        element->next = nullptr;
        element->prev = nullptr;
        return next;
    }

    T* Find(uint32_t key) const {
        for (T* e = head; e; e = e->next) {
            if (e->key == key)
                return e;
        }
        return nullptr;
    }

    T* Nth(uint32_t n) const {
        T* e = head->next;
        for (uint32_t i = 0; i < n && e != tail; ++i)
            e = e->next;
        return e == tail ? nullptr : e;
    }

    int ChangeKey(T* element, uint32_t key) {
        if (key == kListHeadKey || key == kListTailKey)
            return 0;
        if (element->key == key)
            return 1;
        Unlink(element);
        element->key = key;
        InsertAfterEqual(element);
        return 1;
    }

    int Count() const {
        int n = 0;
        for (T* e = head->next; e != tail; e = e->next)
            ++n;
        return n;
    }

    T* First() const { return head->next; }
    bool IsEnd(const T* e) const { return e->key == kListTailKey; }

private:
    // The last element whose key is at most the given one (the head when none is). Lists of effects grow to many
    // thousands that share a few keys, so the last element of each key is kept at hand instead of walking.
    T* LastAtOrBelow(uint32_t key) const {
        auto above = lastOfKey_.upper_bound(key);
        return above == lastOfKey_.begin() ? head : std::prev(above)->second;
    }

    void LinkAfter(T* at, T* element) {
        element->prev = at;
        element->next = at->next;
        at->next->prev = element;
        at->next = element;
        if (element->next->key != element->key)
            lastOfKey_[element->key] = element;
    }

    std::map<uint32_t, T*> lastOfKey_;
};
