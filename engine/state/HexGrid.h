#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// One element per hex of the map: the element of (x, y) is at index
// x * height + y. Every engine layer keeps its per-hex state in grids of this
// kind and sizes them in its Load; sizing keeps the storage when the number of
// cells does not change. A grid is movable, so a whole engine read into a
// fresh object can be moved into the live one.
template <class T>
class HexGrid
{
public:
    HexGrid() = default;
    HexGrid(int width, int height, const T& value) { Size(width, height, value); }

    // Gives the grid width * height cells, every one set to value.
    void Size(int width, int height, const T& value)
    {
        if (width < 0)
            width = 0;
        if (height < 0)
            height = 0;
        const std::size_t cells = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        if (cells == m_cells.size())
            std::fill(m_cells.begin(), m_cells.end(), value);
        else
            m_cells.assign(cells, value);
        m_width = width;
        m_height = height;
    }

    void Fill(const T& value) { std::fill(m_cells.begin(), m_cells.end(), value); }

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Cells() const { return static_cast<int>(m_cells.size()); }
    bool Contains(int x, int y) const { return x >= 0 && x < m_width && y >= 0 && y < m_height; }
    int Index(int x, int y) const { return x * m_height + y; }

    // The caller checks the hex (Contains) first.
    T& operator()(int x, int y) { return m_cells[static_cast<std::size_t>(Index(x, y))]; }
    const T& operator()(int x, int y) const { return m_cells[static_cast<std::size_t>(Index(x, y))]; }
    T& operator[](int index) { return m_cells[static_cast<std::size_t>(index)]; }
    const T& operator[](int index) const { return m_cells[static_cast<std::size_t>(index)]; }

    const T* Data() const { return m_cells.data(); }

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<T> m_cells;
};
