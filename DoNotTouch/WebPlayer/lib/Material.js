// Material: the colours of one material of a model, its texture and toon values; initTexture
// loads an image of the package into a texture.
var Material = function (r, g, b, a, diffuse, ambient, emissive, specular, power, texture, tr, tg, tb, toon) {
  this.color = [r, g, b, a];
  this.diffuse = diffuse;
  this.ambient = ambient;  // already scaled by the writer
  this.emissive = emissive;
  this.specular = specular;
  this.power = power;
  // "Fukidashi": the balloon material that shows the words; else a texture or null.
  this.balloon = texture === "Fukidashi";
  this.texture = this.balloon ? null : (texture || null);
  this.toonColor = [tr || 0, tg || 0, tb || 0];
  this.toonTexture = toon || null;
};

var _textures = [];

function isPowerOfTwo(n) { return (n & (n - 1)) === 0; }

// A texture whose image loads in the background; until then it is one white pixel. Images whose
// sides are not powers of two are scaled up to the next ones so that they can repeat.
function initTexture(url) {
  var gl = _gl;
  var texture = { glTexture: gl.createTexture(), loaded: false, failed: false, url: url };
  gl.bindTexture(gl.TEXTURE_2D, texture.glTexture);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array([255, 255, 255, 255]));
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
  var image = new Image();
  image.onload = function () {
    var source = image;
    if (!isPowerOfTwo(image.width) || !isPowerOfTwo(image.height)) {
      var canvas = document.createElement("canvas");
      canvas.width = Math.pow(2, Math.ceil(Math.log2(image.width)));
      canvas.height = Math.pow(2, Math.ceil(Math.log2(image.height)));
      canvas.getContext("2d").drawImage(image, 0, 0, canvas.width, canvas.height);
      source = canvas;
    }
    gl.bindTexture(gl.TEXTURE_2D, texture.glTexture);
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, source);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.REPEAT);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.REPEAT);
    texture.loaded = true;
  };
  image.onerror = function () {
    texture.failed = true;
    console.warn("texture not found: " + url);
  };
  image.src = url;
  _textures.push(texture);
  return texture;
}

function texturesSettled() {
  for (var i = 0; i < _textures.length; i++) {
    if (!_textures[i].loaded && !_textures[i].failed) return false;
  }
  return true;
}
