// CSList: a list that owns its items, with one cursor, for the NTFS reader's attributes and entries.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

/// A list that owns its items and deletes them through their destructors. One cursor serves
/// GetFirst/GetNext walks. Items keep their addresses while they are in the list.
template <class T> class CSList {
public:
    CSList() = default;
    virtual ~CSList() = default;
    CSList(const CSList&) = delete;
    CSList& operator=(const CSList&) = delete;

    /// Takes ownership of item and appends it; false when item is null.
    bool Append(T* item) {
        if (!item)
            return false;
        m_Items.emplace_back(item);
        return true;
    }
    /// Sets the cursor to the first item and returns it, or null when the list is empty.
    T* GetFirst() {
        m_Cursor = 0;
        return GetAt(0);
    }
    /// Advances the cursor and returns its item, or null past the end.
    T* GetNext() {
        if (m_Cursor < m_Items.size())
            ++m_Cursor;
        return GetAt(m_Cursor);
    }
    size_t GetCount() const { return m_Items.size(); }
    /// The item at index, or null past the end.
    T* GetAt(size_t index) const { return index < m_Items.size() ? m_Items[index].get() : nullptr; }
    /// Deletes every item.
    void RemoveAll() {
        m_Items.clear();
        m_Cursor = 0;
    }
    /// Takes the item at index out of the list and gives it to the caller.
    std::unique_ptr<T> Detach(size_t index) {
        if (index >= m_Items.size())
            return nullptr;
        std::unique_ptr<T> item = std::move(m_Items[index]);
        m_Items.erase(m_Items.begin() + static_cast<std::ptrdiff_t>(index));
        if (m_Cursor > index)
            --m_Cursor;
        return item;
    }
    /// Deletes every item for which pred(item) is true, keeping the order of the others.
    template <class Pred> void RemoveWhere(Pred pred) {
        size_t kept = 0;
        for (size_t i = 0; i < m_Items.size(); ++i) {
            if (!pred(*m_Items[i]))
                m_Items[kept++] = std::move(m_Items[i]);
        }
        m_Items.resize(kept);
        m_Cursor = 0;
    }
    /// Moves every item of other to the end of this list, leaving other empty.
    void TakeAll(CSList& other) {
        for (auto& item : other.m_Items)
            m_Items.push_back(std::move(item));
        other.RemoveAll();
    }

private:
    std::vector<std::unique_ptr<T>> m_Items;
    size_t m_Cursor = 0;
};
