// BoneModel3D: a model moved by its bone animations (setBV vertices and setMatrix frames).
var BoneModel3D = function () {};
BoneModel3D.prototype = new Model3D();
BoneModel3D.prototype.animated = true;
