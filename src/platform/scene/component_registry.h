#pragma once
// The engine's lists of components by kind, so systems find theirs without searching the
// scene: the renderer its meshes and cameras, the physics system its bodies, the window its
// control bindings.
//
// A component class joins a list by naming it: `using ListedAs = MeshRenderer;` (derived
// classes inherit the name, so every collider is listed as a PhysicsComponent). It is listed
// when it is attached to an object, in attachment order, and leaves the list when it is
// removed or its object is freed.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/ref.h"

class Component;

class ComponentRegistry {
public:
    ComponentRegistry() = default;
    ComponentRegistry(const ComponentRegistry&) = delete;
    ComponentRegistry& operator=(const ComponentRegistry&) = delete;

    // The attached components listed as T, in the order they were attached.
    template <class T>
    const std::vector<T*>& list() const {
        const size_t id = list_id<T>();
        if (id < lists_.size() && lists_[id]) return static_cast<const Typed<T>&>(*lists_[id]).items;
        static const std::vector<T*> none;
        return none;
    }

    // A number that changes whenever a component joins or leaves the list of T.
    template <class T>
    uint64_t revision() const {
        const size_t id = list_id<T>();
        return id < lists_.size() && lists_[id] ? lists_[id]->revision : 0;
    }

    // Appends to out the components listed as T since the last call that are still attached.
    // The first call only starts the record: what came before is in list<T>().
    template <class T>
    void take_new(std::vector<T*>& out) {
        Typed<T>& typed = typed_list<T>();
        if (!typed.records_new) {
            typed.records_new = true;
            return;
        }
        for (const Ref<T>& ref : typed.fresh)
            if (T* item = ref.get()) out.push_back(item);
        typed.fresh.clear();
    }

    // ---- For scene objects --------------------------------------------------------------
    // Lists component as T; it remembers its place.
    template <class T>
    void add(T* component) {
        Typed<T>& typed = typed_list<T>();
        place(component, list_id<T>(), typed.next_order);
        typed.orders.push_back(typed.next_order++);
        typed.items.push_back(component);
        ++typed.revision;
        if (typed.records_new) typed.fresh.emplace_back(component);
    }
    // Gives every list room for twice what it holds now: for a level's load with its pooled
    // copies built, so that as many again coming into play while those leaving still hold
    // their places grow no list.
    void keep_room() {
        for (const auto& list : lists_)
            if (list) list->keep_room();
    }
    // Takes a listed component off its list at once.
    void remove(Component* component);
    // Takes a listed component off its list, leaving an empty place in it until compact():
    // for freeing many at once.
    void remove_later(Component* component);
    // Closes the places remove_later left.
    void compact();

private:
    static constexpr uint32_t kUnlisted = UINT32_MAX;

    // A list keeps, beside its items, the attachment number of each (rising along the list):
    // a component finds its place by that number, so closing the gaps moves only the lists'
    // own entries and renumbers no component.
    struct List {
        virtual ~List() = default;
        virtual void clear_place(size_t index) = 0;
        virtual void erase_place(size_t index) = 0;
        virtual void compact() = 0;
        virtual void keep_room() = 0;
        // The place of the item attached as order (which is on the list).
        size_t place_of(uint64_t order) const {
            return size_t(std::lower_bound(orders.begin(), orders.end(), order) - orders.begin());
        }
        std::vector<uint64_t> orders;
        uint64_t next_order = 1;
        bool holes = false;
        size_t first_hole = 0;  // with holes: no place before it is empty
        size_t hole_count = 0;  // empty places
        uint64_t revision = 0;
    };
    template <class T>
    struct Typed : List {
        std::vector<T*> items;
        std::vector<Ref<T>> fresh;
        bool records_new = false;
        void clear_place(size_t index) override { items[index] = nullptr; }
        void keep_room() override {
            items.reserve(2 * items.size());
            orders.reserve(2 * orders.size());
            fresh.reserve(items.size());
        }
        void erase_place(size_t index) override {
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
            orders.erase(orders.begin() + static_cast<std::ptrdiff_t>(index));
        }
        void compact() override {
            // Removed components are mostly recent ones: only the places from the first hole
            // move, and past the last hole the rest moves down in one copy.
            size_t kept = first_hole;
            size_t i = first_hole;
            for (size_t left = hole_count; i < items.size() && left > 0; ++i) {
                if (!items[i]) {
                    --left;
                    continue;
                }
                items[kept] = items[i];
                orders[kept] = orders[i];
                ++kept;
            }
            std::copy(items.begin() + static_cast<std::ptrdiff_t>(i), items.end(), items.begin() + static_cast<std::ptrdiff_t>(kept));
            std::copy(orders.begin() + static_cast<std::ptrdiff_t>(i), orders.end(), orders.begin() + static_cast<std::ptrdiff_t>(kept));
            kept += items.size() - i;
            items.resize(kept);
            orders.resize(kept);
            holes = false;
            hole_count = 0;
        }
    };

    // A small number per listed kind, the same in every engine.
    static size_t next_list_id();
    template <class T>
    static size_t list_id() {
        static const size_t id = next_list_id();
        return id;
    }
    template <class T>
    Typed<T>& typed_list() {
        const size_t id = list_id<T>();
        if (id >= lists_.size()) lists_.resize(id + 1);
        if (!lists_[id]) lists_[id] = std::make_unique<Typed<T>>();
        return static_cast<Typed<T>&>(*lists_[id]);
    }
    static void place(Component* component, size_t list, uint64_t order);

    std::vector<std::unique_ptr<List>> lists_;  // by list_id
};
