#pragma once
// IDirect3DVertexDeclaration9: a copy of a vertex element list, up to and including its end element.
#include "D3D9Types.h"
#include "ZD3DResource.h"
#include "ZExport.h"

#include <vector>

class ZAVEX_API IDirect3DVertexDeclaration9 : public ZD3DResource
{
public:
    // Copies elements up to the end element (stream 0xFF); at most 64 elements before it. The caller owns
    // the new reference. D3DERR_INVALIDCALL for null arguments or a list without an end within the limit.
    static long Create(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** declaration);

    // With elements null, only the count (end element included) is returned through count.
    long GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) const;
    // The elements without the end element.
    const std::vector<D3DVERTEXELEMENT9>& GetElements() const { return m_Elements; }

private:
    explicit IDirect3DVertexDeclaration9(std::vector<D3DVERTEXELEMENT9> elements);
    ~IDirect3DVertexDeclaration9() override;

    std::vector<D3DVERTEXELEMENT9> m_Elements;
};
