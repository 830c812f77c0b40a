// RiravErizuvo: the one script the page loads; it loads the rest of the library in order,
// before the story script that follows it on the page.
(function () {
  "use strict";
  var files = ["Vector3D.js", "Matrix3D.js", "Material.js", "GLSL.js", "Model3D.js", "Model2D.js",
               "BoneModel3D.js", "Sprite2D.js", "SpriteNumber.js", "TimeLine.js", "Nivolux3D.js"];
  for (var i = 0; i < files.length; i++) {
    document.write('<script type="text/javascript" src="lib/' + files[i] + '"></script>');
  }
})();
