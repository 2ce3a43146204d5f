#pragma once

namespace Orv {

// Element-type-free view of an array, through which reflection reaches arrays of any element type.
// Holds nothing but its virtual table; every SArray<T> overrides all four operations.
class SAbstractArray {
public:
    virtual ~SAbstractArray() = default;

    // Appends one value-initialised element and returns its address.
    virtual void* appendDefault() { return nullptr; }
    // Address of the element at `index` (0 <= index < size()); not range-checked.
    virtual void* elementAt(int index) {
        (void)index;
        return nullptr;
    }
    // Number of elements.
    virtual int size() const { return 0; }
    // Destroys every element; the storage is kept.
    virtual void clear() {}

protected:
    SAbstractArray() = default;
    SAbstractArray(const SAbstractArray&) = default;
    SAbstractArray& operator=(const SAbstractArray&) = default;
};

} // namespace Orv
