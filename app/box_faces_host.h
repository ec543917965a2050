#pragma once
// What the faces of the document's boxes ask of the window: the host each
// new box face talks to.
#include <memory>

class BoxHost;

class BoxFacesHost
{
public:
    virtual ~BoxFacesHost() = default;
    virtual std::unique_ptr<BoxHost> MakeBoxHost() = 0;
};
