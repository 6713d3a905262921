/*
 * Gives the standard containers MFC's interface: int sizes and indexes, and an MFC exception for
 * an index out of range. CArray is a vector whose element access goes through one range check.
 * CMap keeps its entries in a list, which fixes the order of iteration, and finds them through a
 * hash index of iterators into that list, so each change must touch both. Nothing here locks, so a
 * container shared between threads needs a lock of its own.
 */
#pragma once
// The MFC collection classes the system's code is written against, on top of the standard containers.
#include "Platform/Afx/WinTypes.h"

#include <iterator>
#include <list>
#include <unordered_map>
#include <utility>
#include <vector>

// Defined in Exceptions.cpp; declared here so the containers can report a bad index the MFC way.
[[noreturn]] void AfxThrowInvalidArgException();

class CObject {
public:
    // Virtual, so that deleting through a CObject pointer, as owners of objects in a CObArray may
    // do, runs the derived destructor.
    virtual ~CObject() = default;

protected:
    // Protected, so a CObject exists only as the base of another class.
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

// An iteration cursor; only the container that handed it out knows what it points at.
struct __POSITION {};
using POSITION = __POSITION*;
// A marker that is never an entry's address; GetNextAssoc refuses it just as it refuses null.
#define BEFORE_START_POSITION ((POSITION)-1L)

// ARG_TYPE is how elements are passed in: by const reference unless stated, by value for the
// pointer and number arrays below.
template <class TYPE, class ARG_TYPE = const TYPE&> class CArray : public CObject {
public:
    CArray() = default;

    int GetSize() const { return static_cast<int>(m_items.size()); }
    int GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_items.empty(); }
    int GetUpperBound() const { return GetSize() - 1; }

    // The grow-by hint only tuned MFC's reallocation; the vector has its own.
    void SetSize(int newSize, int /*growBy*/ = -1) {
        if (newSize < 0)
            AfxThrowInvalidArgException();
        // Shrinking destroys the elements at the end, and growing adds value-initialised ones,
        // which are null or 0 for pointers and numbers.
        m_items.resize(static_cast<size_t>(newSize));
    }
    void FreeExtra() { m_items.shrink_to_fit(); }
    void RemoveAll() { m_items.clear(); }

    const TYPE& GetAt(int index) const { return m_items[Checked(index)]; }
    void SetAt(int index, ARG_TYPE newElement) { m_items[Checked(index)] = newElement; }
    TYPE& ElementAt(int index) { return m_items[Checked(index)]; }
    const TYPE& ElementAt(int index) const { return m_items[Checked(index)]; }
    // The pointer holds only until the array next grows or is reassigned, as the vector may then
    // move its elements; for an empty array it may be null.
    const TYPE* GetData() const { return m_items.data(); }
    TYPE* GetData() { return m_items.data(); }

    const TYPE& operator[](int index) const { return GetAt(index); }
    TYPE& operator[](int index) { return ElementAt(index); }

    void SetAtGrow(int index, ARG_TYPE newElement) {
        if (index < 0)
            AfxThrowInvalidArgException();
        // A gap is filled with value-initialised elements: setting index 5 in an array of 2 makes
        // the size 6, with 2 to 4 left at their defaults.
        if (index >= GetSize())
            m_items.resize(static_cast<size_t>(index) + 1);
        m_items[static_cast<size_t>(index)] = newElement;
    }
    int Add(ARG_TYPE newElement) {
        m_items.push_back(newElement);
        return GetUpperBound();
    }
    // Returns the index of the first appended element, as MFC does.
    int Append(const CArray& src) {
        const int first = GetSize();
        if (&src == this) {
            // A vector can't insert a range of its own elements, since growing may move them while
            // they are being read; hence the copy.
            const std::vector<TYPE> copy = src.m_items;
            m_items.insert(m_items.end(), copy.begin(), copy.end());
        } else {
            m_items.insert(m_items.end(), src.m_items.begin(), src.m_items.end());
        }
        return first;
    }
    void Copy(const CArray& src) {
        if (&src != this)
            m_items = src.m_items;
    }

    // An index past the end grows the array first, like MFC.
    void InsertAt(int index, ARG_TYPE newElement, int count = 1) {
        if (index < 0 || count < 0)
            AfxThrowInvalidArgException();
        // Grows to index, not index + 1, because the insertion below adds the element itself.
        if (index > GetSize())
            m_items.resize(static_cast<size_t>(index));
        TYPE value = newElement; // newElement may refer into this array
        m_items.insert(m_items.begin() + index, static_cast<size_t>(count), value);
    }
    void InsertAt(int startIndex, const CArray* newArray) {
        if (newArray == nullptr || startIndex < 0)
            AfxThrowInvalidArgException();
        if (startIndex > GetSize())
            m_items.resize(static_cast<size_t>(startIndex));
        // Taken after the resize, so when newArray is this array the copy includes the elements
        // just added to fill the gap.
        const std::vector<TYPE> copy = newArray->m_items;
        m_items.insert(m_items.begin() + startIndex, copy.begin(), copy.end());
    }
    void RemoveAt(int index, int count = 1) {
        if (index < 0 || count < 0 || index + count > GetSize())
            AfxThrowInvalidArgException();
        m_items.erase(m_items.begin() + index, m_items.begin() + index + count);
    }

    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    // Returns size_t only after the sign test; a negative index converted first would become a
    // huge positive one.
    size_t Checked(int index) const {
        if (index < 0 || index >= GetSize())
            AfxThrowInvalidArgException();
        return static_cast<size_t>(index);
    }

    std::vector<TYPE> m_items;
};

// Holds pointers without owning them: whoever adds an object deletes it.
class CObArray : public CArray<CObject*, CObject*> {};
class CPtrArray : public CArray<void*, void*> {};
class CDWordArray : public CArray<DWORD, DWORD> {};
class CUIntArray : public CArray<UINT, UINT> {};
class CWordArray : public CArray<WORD, WORD> {};
class CByteArray : public CArray<BYTE, BYTE> {};

// Iterates in insertion order. As in MFC, the entry GetNextAssoc just returned may be removed
// while iterating; removing any other entry invalidates the position.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE> class CMap : public CObject {
public:
    CMap() = default;
    // A plain member-wise copy would leave the new index holding iterators into the other map's
    // list, so copying rebuilds the index instead.
    CMap(const CMap& other) { CopyFrom(other); }
    CMap& operator=(const CMap& other) {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    int GetSize() const { return GetCount(); }
    BOOL IsEmpty() const { return m_entries.empty(); }
    // Only reserves room; the map grows past hashSize by itself.
    void InitHashTable(UINT hashSize, BOOL /*allocNow*/ = TRUE) { m_index.reserve(hashSize); }

    BOOL Lookup(ARG_KEY key, VALUE& value) const {
        const auto it = m_index.find(KEY(key));
        if (it == m_index.end())
            return FALSE;
        // Written only on success, so a caller's default in value survives a missing key.
        value = it->second->second;
        return TRUE;
    }
    VALUE& operator[](ARG_KEY key) {
        // Converted to KEY once, as ARG_KEY may be another type; the copy is then moved into the
        // index.
        KEY k(key);
        const auto it = m_index.find(k);
        if (it != m_index.end())
            return it->second->second;
        // Even a plain read through this operator adds a missing key with a default value; Lookup
        // tests without adding. The list comes first because the index needs an iterator to the
        // new entry.
        m_entries.emplace_back(k, VALUE());
        m_index.emplace(std::move(k), std::prev(m_entries.end()));
        return m_entries.back().second;
    }
    void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }
    BOOL RemoveKey(ARG_KEY key) {
        const auto it = m_index.find(KEY(key));
        if (it == m_index.end())
            return FALSE;
        // The entry goes before its index record, since that record holds the iterator needed to
        // erase it.
        m_entries.erase(it->second);
        m_index.erase(it);
        return TRUE;
    }
    void RemoveAll() {
        m_index.clear();
        m_entries.clear();
    }

    // A position is the address of an entry, which stays the same while other entries come and go
    // because list nodes do not move.
    POSITION GetStartPosition() const { return m_entries.empty() ? nullptr : ToPosition(&m_entries.front()); }
    void GetNextAssoc(POSITION& pos, KEY& key, VALUE& value) const {
        if (pos == nullptr || pos == BEFORE_START_POSITION)
            AfxThrowInvalidArgException();
        const Entry* entry = reinterpret_cast<const Entry*>(pos);
        // An address can't be stepped, so the key leads back to the list iterator. An entry
        // already removed can't be read here, which is why pos must still point at a live one.
        auto it = m_index.at(entry->first);
        ++it;
        key = entry->first;
        value = entry->second;
        // The position moves on before returning, so the caller may remove the entry it just
        // received; null marks the end.
        pos = it == m_entries.end() ? nullptr : ToPosition(&*it);
    }

private:
    using Entry = std::pair<KEY, VALUE>;
    using List = std::list<Entry>;

    static POSITION ToPosition(const Entry* entry) {
        return reinterpret_cast<POSITION>(const_cast<Entry*>(entry));
    }
    void CopyFrom(const CMap& other) {
        RemoveAll();
        for (const Entry& e : other.m_entries) {
            m_entries.push_back(e);
            // The iterator must come from this map's own list, hence the step back from its end
            // after each insertion.
            m_index.emplace(e.first, std::prev(m_entries.end()));
        }
    }

    List m_entries;
    // Holds exactly one record for each list entry, under a second copy of its key. KEY therefore
    // needs a std::hash and an equality test.
    std::unordered_map<KEY, typename List::iterator> m_index;
};

class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {};
class CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {};
